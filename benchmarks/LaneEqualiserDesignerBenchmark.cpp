// Cost of one design call of the lane designer during a swinging transition: every band of both
// ears steps its gain by 0.05 dB, its frequency by 10 Hz and its Q by 0.01 each call, back and
// forth, so every call designs all 44 sections (arg: 1 for the vector path where there is one,
// 0 for the portable path). The equaliser designer's calls with 15 and 44 moving bands
// (equaliserDesign) run in the same executable for comparison.

#include "LaneEqualiserDesigner.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int sWalkSteps = 64;

void laneEqualiserDesign (benchmark::State& state)
{
    using Designer = LaneEqualiserDesigner;
    Designer designer (state.range (0) != 0 ? Designer::Engine::fastest : Designer::Engine::portable);
    designer.prepare (48000.0f);
    Designer::BandLanes values {};
    Designer::Sections out {};

    for (int ear = 0; ear < Designer::numEars; ++ear)
    {
        for (int band = 0; band < Designer::numBands; ++band)
        {
            const auto lane = Designer::laneOf (ear, band);
            values.gain[lane] = -9.0f + 0.7f * (float) band;
            values.frequency[lane] = 150.0f + 700.0f * (float) band;
            values.q[lane] = band < 2 ? 0.7f : 1.5f + 0.2f * (float) band;
        }
    }

    designer.design (values, out);
    int count = 0;

    for (auto _ : state)
    {
        const auto direction = (count++ / sWalkSteps) % 2 == 0 ? 1.0f : -1.0f;

        for (int lane = 0; lane < Designer::numLanes; ++lane)
        {
            values.gain[lane] += direction * 0.05f;
            values.frequency[lane] += direction * 10.0f;
            values.q[lane] += direction * 0.01f;
        }

        designer.design (values, out);
        benchmark::DoNotOptimize (out.b0[0][0]);
        benchmark::ClobberMemory();
    }

    state.counters["ns_per_band"] = benchmark::Counter (44.0 * (double) state.iterations(),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (designer.isVectorised() ? "vector" : "portable");
}
} // namespace

BENCHMARK (laneEqualiserDesign)->Arg (1)->Arg (0);
