// Cost of the binaural cascade per stereo frame for calls of the sub-block lengths a transition
// uses (8, 16, 32) and of whole blocks, for the pipeline and for the portable cascade.

#include "BinauralCascade.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Both engines get the same coefficients and, through the fixed seed, the same starting noise, so
// their timings can be compared directly.
void cascadeCalls (benchmark::State& state, BinauralCascade::Engine engine)
{
    const auto length = (int) state.range (0);
    constexpr int blockLength = 2048;
    BinauralCascade cascade (engine);
    juce::Random random (3);

    for (int stage = 0; stage < BinauralCascade::numEarStages; ++stage)
        for (int ear = 0; ear < 2; ++ear)
            cascade.setEarSection (stage, ear, 0.9f, -1.6f, 0.7f, -1.7f, 0.75f);

    std::vector<float> left (blockLength), right (blockLength), lowLeft (blockLength), lowRight (blockLength);

    for (auto* channel : { &left, &right, &lowLeft, &lowRight })
        for (auto& x : *channel)
            x = random.nextFloat() - 0.5f;

    // Decaying filter state can reach denormal values, which many processors handle far more
    // slowly; that would distort the timing.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        // An iteration covers the same 2048 frames whatever the call length: 8 gives 256 calls,
        // 2048 gives one. A length that does not divide 2048 would leave the remainder
        // unprocessed.
        for (int offset = 0; offset + length <= blockLength; offset += length)
            cascade.process (left.data() + offset, right.data() + offset, lowLeft.data() + offset, lowRight.data() + offset, length);

        benchmark::DoNotOptimize (left.data());
    }

    // The integer division drops that same remainder, so only processed frames count; the inverted
    // rate gives time per frame.
    state.counters["ns_per_frame"] = benchmark::Counter ((double) (blockLength / length * length) * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void pipelinedCascade (benchmark::State& state) { cascadeCalls (state, BinauralCascade::Engine::fastest); }
void portableCascade (benchmark::State& state) { cascadeCalls (state, BinauralCascade::Engine::portable); }
} // namespace

BENCHMARK (pipelinedCascade)->Arg (8)->Arg (16)->Arg (32)->Arg (2048);
BENCHMARK (portableCascade)->Arg (8)->Arg (2048);
