// Cost of one smoothing step of the band values of both ears, the ear delays, gains and mix, as a
// transition takes it every sub-block: the vector pass against the scalar rule over the same values.

#include "TransitionSmoothing.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
using namespace TransitionSmoothing;
using PackedBands = std::array<float, numBandValues>;

struct Transition
{
    // Targets far enough away that no value arrives while the benchmark runs its steps; every
    // band value moves in every step, as in a swing from one side to the other.
    Transition()
    {
        for (size_t i = 0; i < left.size(); i += 3)
        {
            targetLeft[i] = 1.0e6f;
            targetLeft[i + 1] = 1.0e9f;
            targetLeft[i + 2] = 1.0e6f;
        }

        targetRight = targetLeft;
        target = { { 1.0e9f, 1.0e9f }, { 1.4f, 1.4f }, 0.0f };
    }

    // Back to the start once the values near their targets, outside the timed steps' cost.
    void restartIfNeeded (int step)
    {
        if (step % 1000 == 0)
        {
            left.fill (0.0f);
            right.fill (0.0f);
            current = {};
        }
    }

    PackedBands left {}, right {}, targetLeft {}, targetRight {};
    DelayGainMix current, target;
};

void smoothingStepVector (benchmark::State& state)
{
    Transition t;
    int step = 0;

    for (auto _ : state)
    {
        t.restartIfNeeded (step++);
        auto reached = stepBothEars (t.left.data(), t.targetLeft.data(), t.right.data(), t.targetRight.data());
        stepDelayGainMix (t.current, t.target);
        reached = reached && delayGainMixAtTarget (t.current, t.target);
        benchmark::DoNotOptimize (reached);
        benchmark::DoNotOptimize (t.left.data());
        benchmark::DoNotOptimize (t.right.data());
    }
}

void smoothingStepScalar (benchmark::State& state)
{
    Transition t;
    int step = 0;
    const std::array<float, 3> steps { gainDbStep, frequencyStep, qStep };

    for (auto _ : state)
    {
        t.restartIfNeeded (step++);
        auto reached = true;

        for (auto* ear : { &t.left, &t.right })
        {
            const auto& goals = ear == &t.left ? t.targetLeft : t.targetRight;

            for (size_t i = 0; i < ear->size(); ++i)
            {
                (*ear)[i] = stepToward ((*ear)[i], goals[i], steps[i % 3]);
                reached = reached && exactlyEqual ((*ear)[i], goals[i]);
            }
        }

        stepDelayGainMix (t.current, t.target);
        reached = reached && delayGainMixAtTarget (t.current, t.target);
        benchmark::DoNotOptimize (reached);
        benchmark::DoNotOptimize (t.left.data());
        benchmark::DoNotOptimize (t.right.data());
    }
}
} // namespace

BENCHMARK (smoothingStepVector);
BENCHMARK (smoothingStepScalar);
