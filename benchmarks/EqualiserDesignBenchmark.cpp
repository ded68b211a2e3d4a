// Cost of one design call of the equaliser designer while bands move as in a transition: every
// moving band steps its gain by 0.05 dB and its frequency by 10 Hz each call, back and forth,
// so that the call redesigns exactly that many bands (arg: 15 or all 44). Next to it the powers
// of ten of 44 gains, from the C library one by one and from PowerOfTen.

#include "EqualiserDesigner.h"
#include "PowerOfTen.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr int sBands = EqualiserDesigner::numBands;
constexpr int sWalkSteps = 64;

struct BandWalk
{
    explicit BandWalk (int numMoving)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto band = (int) (i % (size_t) sBands);
            values[i] = { -9.0f + 0.7f * (float) band, 150.0f + 700.0f * (float) band, band < 2 ? 0.7f : 1.5f + 0.2f * (float) band };
        }

        // Spread the moving bands over both ears and all kinds of band.
        for (int i = 0; i < numMoving; ++i)
            moving[(size_t) (i * EqualiserDesigner::numSections / numMoving)] = true;
    }

    void step()
    {
        const auto direction = (count++ / sWalkSteps) % 2 == 0 ? 1.0f : -1.0f;

        for (size_t i = 0; i < values.size(); ++i)
        {
            if (moving[i])
            {
                values[i].gainDb += direction * 0.05f;
                values[i].frequencyHz += direction * 10.0f;
            }
        }
    }

    struct Band
    {
        float gainDb, frequencyHz, q;
    };

    std::array<Band, (size_t) EqualiserDesigner::numSections> values {};
    std::array<bool, (size_t) EqualiserDesigner::numSections> moving {};
    int count = 0;
};

void equaliserDesign (benchmark::State& state)
{
    const auto numMoving = (int) state.range (0);
    EqualiserDesigner designer;
    designer.prepare (48000.0f);
    BandWalk walk (numMoving);
    designer.design (&walk.values[0].gainDb, &walk.values[(size_t) sBands].gainDb);

    for (auto _ : state)
    {
        walk.step();
        const auto designed = designer.design (&walk.values[0].gainDb, &walk.values[(size_t) sBands].gainDb);
        benchmark::DoNotOptimize (designed);
    }

    state.counters["ns_per_band"] = benchmark::Counter ((double) numMoving * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::array<float, (size_t) EqualiserDesigner::numSections> gainExponents()
{
    std::array<float, (size_t) EqualiserDesigner::numSections> exponents {};

    for (size_t i = 0; i < exponents.size(); ++i)
        exponents[i] = (-24.0f + 1.09f * (float) i) / 20.0f;

    return exponents;
}

void libraryPowersOfTen (benchmark::State& state)
{
    auto exponents = gainExponents();
    std::array<float, exponents.size()> results {};

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (exponents.data());

        for (size_t i = 0; i < exponents.size(); ++i)
            results[i] = std::pow (10.0f, exponents[i]);

        benchmark::DoNotOptimize (results.data());
    }
}

void vectorPowersOfTen (benchmark::State& state)
{
    auto exponents = gainExponents();
    std::array<float, exponents.size()> results {};
    const PowerOfTen power;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (exponents.data());
        benchmark::DoNotOptimize (power.compute (exponents.data(), results.data(), (int) exponents.size()));
        benchmark::DoNotOptimize (results.data());
    }
}
} // namespace

BENCHMARK (equaliserDesign)->Arg (15)->Arg (44);
BENCHMARK (libraryPowersOfTen);
BENCHMARK (vectorPowersOfTen);
