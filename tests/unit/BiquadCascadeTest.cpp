// The cascade must give the same bits as the framework's second-order filters run one after the
// other over the same calls: outputs, state carried across calls, the snap at the end of each
// call, coefficient changes between calls and resets.

#include "BiquadCascade.h"
#include "CallPatternDriver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Filter = juce::dsp::IIR::Filter<float>;

constexpr int sLanes = BiquadCascade::numLanes;
// Sizes the cascade, the filters and the references alike, so no lane length in a Case may exceed
// it.
constexpr int sStages = 24;

// The framework's second-order loop written out, so that the cascade's state can be compared
// value by value; it is itself checked against the framework filters below.
struct ReferenceSection
{
    // Filters the buffer in place. The five coefficients are b0, b1, b2, a1 and a2, already
    // divided by a0, in the framework's order.
    void run (const Coefficients& set, float* samples, int numSamples)
    {
        const auto* c = set.getRawCoefficients();

        for (int i = 0; i < numSamples; ++i)
        {
            // The input is kept because the next lines overwrite the sample and still need the old
            // value.
            const auto input = samples[i];
            const auto output = (input * c[0]) + lv1;
            samples[i] = output;
            // lv1 takes the old lv2, so it has to be updated first; swapping these two lines would
            // use the value of the current sample and change the filter.
            lv1 = (input * c[1]) - (output * c[3]) + lv2;
            lv2 = (input * c[2]) - (output * c[4]);
        }

        // Snapping happens once per call and not per sample, so the way a signal is cut into calls
        // can change the bits of the state.
        juce::dsp::util::snapToZero (lv1);
        juce::dsp::util::snapToZero (lv2);
    }

    // Starts at zero, so assigning a fresh section is the same as a reset.
    float lv1 = 0.0f, lv2 = 0.0f;
};

enum class Poles
{
    stable,
    nearlyUnstable,
    crossover
};

// Crossover sections are a high-pass or a low-pass at 1 kHz, picked at random. The other two kinds
// come from randomTestSection, whose flag is true for nearlyUnstable.
Coefficients::Ptr randomSection (juce::Random& random, Poles poles)
{
    if (poles == Poles::crossover)
        return random.nextBool() ? Coefficients::makeHighPass (48000.0, 1000.0f) : Coefficients::makeLowPass (48000.0, 1000.0f);

    return randomTestSection (random, poles != Poles::stable);
}

// One call pattern with the shape of the cascade it runs on.
struct Case
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores.
    const char* name;
    std::vector<int> callLengths;
    Poles poles;
    // Number of stages run in each lane. A lane of length 0 must hand its samples back unchanged.
    std::array<int, sLanes> laneLengths;
    // A false entry makes the lane's channel pointer null in each call.
    std::array<bool, sLanes> laneUsed;
    bool flushDenormals;
};

// GoogleTest finds this function by the argument's type and prints the short name instead of the
// bytes of the struct.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The cascade, the framework filters and the written-out loop, fed the same calls.
struct SideBySide
{
    // Sets the lane lengths but no coefficients, so newCoefficients has to run before the first
    // call.
    explicit SideBySide (const Case& c) : testCase (c)
    {
        for (int lane = 0; lane < sLanes; ++lane)
            cascade.setLaneLength (lane, c.laneLengths[(size_t) lane]);
    }

    // Gives the filter and the cascade the same set; the written-out loop reads it from the
    // filter. No state is cleared here, so a change between two calls must carry the old state on
    // into the new coefficients in all three.
    void newCoefficients (juce::Random& random)
    {
        for (int stage = 0; stage < sStages; ++stage)
        {
            for (int lane = 0; lane < sLanes; ++lane)
            {
                auto& filter = filters[(size_t) stage][(size_t) lane];
                filter.coefficients = randomSection (random, testCase.poles);
                cascade.setSection (stage, lane, *filter.coefficients);
            }
        }
    }

    // All three have to be emptied together, or the next comparison would fail on leftover state.
    void reset()
    {
        cascade.reset();

        for (int stage = 0; stage < sStages; ++stage)
        {
            for (int lane = 0; lane < sLanes; ++lane)
            {
                filters[(size_t) stage][(size_t) lane].reset();
                references[(size_t) stage][(size_t) lane] = {};
            }
        }
    }

    // Runs one call through all three and compares every output and every state bit for bit.
    void call (juce::Random& random, int length)
    {
        std::array<std::vector<float>, sLanes> ours, framework, written;
        std::array<float*, sLanes> channels {};

        for (int lane = 0; lane < sLanes; ++lane)
        {
            // At least one element is allocated, so that data() is not null for a call of length
            // 0; a null channel would mean an unused lane.
            ours[(size_t) lane].resize ((size_t) juce::jmax (1, length));
            fillSignal (random, ours[(size_t) lane].data(), length);
            // The copies are taken before any processing, so the three start from the same
            // samples.
            framework[(size_t) lane] = written[(size_t) lane] = ours[(size_t) lane];

            if (testCase.laneUsed[(size_t) lane])
                channels[(size_t) lane] = ours[(size_t) lane].data();
        }

        cascade.process (channels, length);

        for (int lane = 0; lane < sLanes; ++lane)
        {
            if (! testCase.laneUsed[(size_t) lane])
                continue;

            // Each stage runs over the whole call before the next one starts, feeding its output
            // forward in the same buffer. The cascade must reach the same bits in whatever order
            // it works.
            for (int stage = 0; stage < testCase.laneLengths[(size_t) lane]; ++stage)
            {
                auto& filter = filters[(size_t) stage][(size_t) lane];
                float* data[] = { framework[(size_t) lane].data() };
                juce::dsp::AudioBlock<float> samples (data, 1, (size_t) length);
                filter.process (juce::dsp::ProcessContextReplacing<float> (samples));
                references[(size_t) stage][(size_t) lane].run (*filter.coefficients, written[(size_t) lane].data(), length);
            }
        }

        // memcmp is stricter than ==, as it tells -0.0f from 0.0f. A call of length 0 compares no
        // samples, but its states are still checked below.
        const auto bytes = (size_t) length * sizeof (float);

        for (int lane = 0; lane < sLanes; ++lane)
        {
            // The written-out loop is checked against the framework first, because its state is
            // what the cascade's state is measured by further down.
            ASSERT_EQ (std::memcmp (written[(size_t) lane].data(), framework[(size_t) lane].data(), bytes), 0)
                << "the written-out loop left the framework at lane " << lane;
            ASSERT_EQ (std::memcmp (ours[(size_t) lane].data(), framework[(size_t) lane].data(), bytes), 0)
                << "output of lane " << lane << " in call " << calls;
        }

        for (int stage = 0; stage < sStages; ++stage)
        {
            for (int lane = 0; lane < sLanes; ++lane)
            {
                // Neither an unused lane nor a stage past the lane's length was run in the
                // references, so there is nothing to compare.
                if (! testCase.laneUsed[(size_t) lane] || stage >= testCase.laneLengths[(size_t) lane])
                    continue;

                const auto& expected = references[(size_t) stage][(size_t) lane];
                const std::array<float, 2> wanted { expected.lv1, expected.lv2 };
                const auto state = cascade.getState (stage, lane);
                ASSERT_EQ (std::memcmp (state.data(), wanted.data(), sizeof (wanted)), 0)
                    << "state of stage " << stage << ", lane " << lane << " after call " << calls;
            }
        }

        // Reached only when every comparison passed, so a failure message names the failing call,
        // counted from 0. A reset does not restart the count.
        ++calls;
    }

    // A reference, so the case must outlive this object; the test's parameter does.
    const Case& testCase;
    BiquadCascade cascade { sStages };
    std::array<std::array<Filter, sLanes>, sStages> filters;
    std::array<std::array<ReferenceSection, sLanes>, sStages> references {};
    int calls = 0;
};

class BiquadCascadeMatchesTheFramework : public ::testing::TestWithParam<Case> {};

constexpr std::array<int, sLanes> sFull { sStages, sStages, sStages, sStages };
// Two full lanes beside two lanes of just two stages, so the lanes stop at different depths.
constexpr std::array<int, sLanes> sProcessorShape { sStages, sStages, 2, 2 };
// Every lane has a different length, one of them zero.
constexpr std::array<int, sLanes> sRagged { 1, 7, 0, 13 };
constexpr std::array<bool, sLanes> sAllLanes { true, true, true, true };
// Lanes 1 and 3 get no channel. Combined with sProcessorShape this leaves one lane of 24 stages
// and one of two.
constexpr std::array<bool, sLanes> sMono { true, false, true, false };
} // namespace

TEST_P (BiquadCascadeMatchesTheFramework, BitForBitAcrossCallsChangesAndResets)
{
    const auto& testCase = GetParam();
    // The driver receives a factory, and each call of it yields a new SideBySide with empty state.
    driveCallPattern ([&] { return std::make_unique<SideBySide> (testCase); }, testCase.callLengths, testCase.flushDenormals);
}

// The lengths mix single samples, multiples of the four lanes, odd remainders, the neighbours 63,
// 64 and 65, and an empty call in the two Mixed cases.
INSTANTIATE_TEST_SUITE_P (
    CallPatterns, BiquadCascadeMatchesTheFramework,
    ::testing::Values (
        Case { "Single", { 1, 1, 1, 1, 1, 1, 1, 1 }, Poles::stable, sFull, sAllLanes, false },
        Case { "Fives", { 5, 5, 5, 5, 5, 5 }, Poles::nearlyUnstable, sFull, sAllLanes, false },
        Case { "Eights", { 8, 8, 8, 8, 8, 8, 8, 8 }, Poles::stable, sProcessorShape, sAllLanes, true },
        Case { "Thirteens", { 13, 13, 13, 13 }, Poles::nearlyUnstable, sProcessorShape, sAllLanes, false },
        Case { "Long", { 512, 512, 2048 }, Poles::stable, sFull, sAllLanes, false },
        Case { "LongNearlyUnstable", { 512, 512, 2048 }, Poles::nearlyUnstable, sProcessorShape, sAllLanes, true },
        Case { "Mixed", { 1, 5, 8, 13, 512, 63, 64, 65, 129, 3, 0, 7 }, Poles::stable, sProcessorShape, sAllLanes, false },
        Case { "MixedFlushed", { 1, 5, 8, 13, 512, 63, 64, 65, 129, 3, 0, 7 }, Poles::nearlyUnstable, sFull, sAllLanes, true },
        Case { "Mono", { 8, 13, 512, 1, 64 }, Poles::stable, sProcessorShape, sMono, false },
        Case { "RaggedLanes", { 1, 5, 8, 13, 512, 65 }, Poles::stable, sRagged, sAllLanes, false },
        Case { "Crossover", { 8, 8, 13, 512, 5 }, Poles::crossover, sProcessorShape, sAllLanes, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (BiquadCascade, UnusedLanesKeepTheirStateAndSamples)
{
    juce::Random random (3);
    BiquadCascade cascade { 4 };
    std::vector<float> left (100), right (100);

    for (int stage = 0; stage < 4; ++stage)
        for (int lane = 0; lane < sLanes; ++lane)
            cascade.setSection (stage, lane, *randomSection (random, Poles::stable));

    fillSignal (random, left.data(), 100);
    fillSignal (random, right.data(), 100);
    cascade.process ({ left.data(), right.data(), nullptr, nullptr }, 100);
    // The first call has left state in lane 1; this copy is what must survive the second call, in
    // which that lane's pointer is null.
    const auto kept = cascade.getState (2, 1);

    fillSignal (random, left.data(), 100);
    const auto untouched = right;
    cascade.process ({ left.data(), nullptr, nullptr, nullptr }, 100);

    // Compares the two state values by their bits, so even a change of sign on a zero would show.
    EXPECT_EQ (std::memcmp (cascade.getState (2, 1).data(), kept.data(), sizeof (kept)), 0);
    EXPECT_EQ (right, untouched);
}

TEST (BiquadCascade, ResetEmptiesEverySection)
{
    juce::Random random (4);
    BiquadCascade cascade { 3 };
    std::vector<float> samples (50, 0.5f);

    for (int stage = 0; stage < 3; ++stage)
        for (int lane = 0; lane < sLanes; ++lane)
            cascade.setSection (stage, lane, *randomSection (random, Poles::stable));

    // All four lanes point at one buffer. Its contents afterwards are not examined; the call is
    // there to leave state for reset to clear.
    cascade.process ({ samples.data(), samples.data(), samples.data(), samples.data() }, 50);
    cascade.reset();

    for (int stage = 0; stage < 3; ++stage)
        for (int lane = 0; lane < sLanes; ++lane)
            EXPECT_EQ (cascade.getState (stage, lane), (std::array<float, 2> { 0.0f, 0.0f }));
}
