// Both engines of the binaural cascade must give the same bits as the framework's second-order
// filters run one after the other over the same calls: outputs over many calls (which carry the
// state and its snap at the end of each call), coefficient changes between calls, resets and a
// missing right channel.

#include "BinauralCascade.h"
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
using Engine = BinauralCascade::Engine;

constexpr int sEarStages = BinauralCascade::numEarStages;
constexpr int sLowStages = BinauralCascade::numLowStages;

// One row of the first suite. The call lengths are those of successive calls, and 0 is a valid
// length ("Mixed" has one). With mono set, the right ear and the right low channel are passed as
// null pointers.
struct Case
{
    const char* name;
    std::vector<int> callLengths;
    bool nearlyUnstable;
    bool mono;
    bool flushDenormals;
    Engine engine;
    int snapInterval = 0; // the cascade's calls stand for runs of calls this long
};

// GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its name
// instead of as raw bytes.
void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

// Filters the samples in place as one call of the framework filter. The filter snaps its state at
// the end of each call, so the split into calls is part of the result: one call of 16 samples need
// not give the bits of two calls of 8.
void runThrough (Filter& filter, float* samples, int length)
{
    float* data[] = { samples };
    juce::dsp::AudioBlock<float> block (data, 1, (size_t) length);
    filter.process (juce::dsp::ProcessContextReplacing<float> (block));
}

// Holds the cascade next to a chain of framework filters for each ear and band, and applies each
// section change, reset and signal to both. The states of the two sides build up over the calls,
// so a step applied to one side only would surface as a mismatch in a later call.
struct SideBySide
{
    explicit SideBySide (const Case& c) : testCase (c), cascade (c.engine) {}

    void newCoefficients (juce::Random& random)
    {
        for (int ear = 0; ear < 2; ++ear)
        {
            for (int stage = 0; stage < sEarStages; ++stage)
            {
                auto& filter = ears[(size_t) ear][(size_t) stage];
                // Replacing the coefficients leaves the filter's state in place as long as the
                // order stays the same. A change between calls therefore carries the old state
                // into the new section, and the cascade has to do likewise.
                filter.coefficients = randomTestSection (random, testCase.nearlyUnstable);
                // The framework stores a second-order section as five values already divided by
                // a0: b0, b1, b2, a1, a2. The cascade is given them in that order.
                const auto* c = filter.coefficients->getRawCoefficients();
                cascade.setEarSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
            }

            for (int stage = 0; stage < sLowStages; ++stage)
            {
                auto& filter = lows[(size_t) ear][(size_t) stage];
                // About half of the low sections are a real low-pass at 1 kHz, the others random
                // sections like those of the ears.
                filter.coefficients = random.nextBool() ? Coefficients::makeLowPass (48000.0, 1000.0f)
                                                        : randomTestSection (random, testCase.nearlyUnstable);
                const auto* c = filter.coefficients->getRawCoefficients();
                cascade.setLowSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
            }
        }
    }

    void reset()
    {
        cascade.reset();

        // The loops go over pointers because a list of the arrays themselves would hold copies,
        // and only the copies would be reset.
        for (auto* group : { &ears[0], &ears[1] })
            for (auto& filter : *group)
                filter.reset();

        for (auto* group : { &lows[0], &lows[1] })
            for (auto& filter : *group)
                filter.reset();
    }

    // Runs one signal through both sides and compares the results. Channels 0 and 1 are the two
    // ears, channels 2 and 3 the low bands of the same two ears.
    void call (juce::Random& random, int length)
    {
        // A call of length 0 still gets one element of storage, so the cascade receives real
        // pointers together with the zero length.
        const auto size = (size_t) juce::jmax (1, length);
        std::array<std::vector<float>, 4> ours, framework;

        for (auto& channel : ours)
        {
            channel.resize (size);
            fillSignal (random, channel.data(), length);
        }

        // Copied before the cascade runs, since both sides work in place and need the same
        // untouched input.
        framework = ours;
        const auto earCount = testCase.mono ? 1 : 2;

        cascade.process (ours[0].data(), testCase.mono ? nullptr : ours[1].data(),
                         ours[2].data(), testCase.mono ? nullptr : ours[3].data(), length, testCase.snapInterval);

        // With a snap interval of 8, a call of 100 samples is replayed as twelve framework calls
        // of 8 and one of 4, so the framework's states snap where the cascade's have to. With an
        // interval of 0 the whole call is one piece.
        const auto piece = testCase.snapInterval > 0 ? testCase.snapInterval : juce::jmax (1, length);

        for (int offset = 0; offset < length; offset += piece)
        {
            const auto pieceLength = juce::jmin (piece, length - offset);

            for (int ear = 0; ear < earCount; ++ear)
            {
                for (auto& filter : ears[(size_t) ear])
                    runThrough (filter, framework[(size_t) ear].data() + offset, pieceLength);

                for (auto& filter : lows[(size_t) ear])
                    runThrough (filter, framework[(size_t) ear + 2].data() + offset, pieceLength);
            }
        }

        const auto bytes = (size_t) length * sizeof (float);

        // Comparing bytes tells 0.0 from -0.0, which comparing floats would not. In a mono case
        // channels 1 and 3 were handed to neither side, so both copies still hold the same input.
        for (size_t channel = 0; channel < 4; ++channel)
            ASSERT_EQ (std::memcmp (ours[channel].data(), framework[channel].data(), bytes), 0)
                << "channel " << channel << " in call " << calls << " of " << length << " samples";

        ++calls;
    }

    // Only a reference: the case has to outlive this object, as the test's parameter does.
    const Case& testCase;
    BinauralCascade cascade;
    std::array<std::array<Filter, sEarStages>, 2> ears;
    std::array<std::array<Filter, sLowStages>, 2> lows;
    int calls = 0;
};

class BinauralCascadeMatchesTheFramework : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P (BinauralCascadeMatchesTheFramework, BitForBitAcrossCallsChangesAndResets)
{
    const auto& testCase = GetParam();
    driveCallPattern ([&] { return std::make_unique<SideBySide> (testCase); }, testCase.callLengths, testCase.flushDenormals);
}

INSTANTIATE_TEST_SUITE_P (
    CallPatterns, BinauralCascadeMatchesTheFramework,
    ::testing::Values (
        Case { "Single", { 1, 1, 1, 1, 1, 1, 1, 1 }, false, false, false, Engine::fastest },
        Case { "ShortCalls", { 2, 3, 4, 2, 3, 4, 5 }, true, false, true, Engine::fastest },
        Case { "Eights", { 8, 8, 8, 8, 8, 8, 8, 8 }, false, false, true, Engine::fastest },
        Case { "Thirteens", { 13, 13, 13, 13 }, true, false, false, Engine::fastest },
        Case { "Long", { 512, 512, 2048 }, false, false, false, Engine::fastest },
        Case { "LongNearlyUnstable", { 512, 512, 2048 }, true, false, true, Engine::fastest },
        Case { "Mixed", { 1, 5, 8, 13, 512, 63, 64, 65, 129, 3, 0, 7 }, false, false, false, Engine::fastest },
        Case { "Mono", { 8, 13, 512, 1, 64 }, false, true, false, Engine::fastest },
        Case { "PortableMixed", { 1, 5, 8, 13, 512, 63, 64, 65, 129, 3, 0, 7 }, true, false, true, Engine::portable },
        Case { "PortableMono", { 8, 13, 512, 1, 64 }, false, true, false, Engine::portable },
        Case { "InSubBlocksOfEight", { 512, 2048, 1000, 96, 100, 8, 5 }, true, false, true, Engine::fastest, 8 },
        Case { "InSubBlocksOfThirtyTwo", { 512, 4096, 1000, 95, 33 }, false, false, false, Engine::fastest, 32 },
        Case { "MonoInSubBlocks", { 512, 1000 }, false, true, false, Engine::fastest, 16 },
        Case { "PortableInSubBlocks", { 512, 1000, 13 }, true, false, true, Engine::portable, 8 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (BinauralCascade, ResetEmptiesEverySection)
{
    for (const auto engine : { Engine::fastest, Engine::portable })
    {
        juce::Random random (4);
        BinauralCascade cascade (engine);
        std::vector<float> samples (50, 0.5f), low (50, 0.5f);

        for (int stage = 0; stage < sEarStages; ++stage)
            cascade.setEarSection (stage, 0, 0.5f, 0.1f, 0.2f, -0.3f, 0.1f);

        cascade.process (samples.data(), samples.data(), low.data(), low.data(), 50);
        // Makes sure there is something to clear. Without a non-zero state at this point, the
        // checks after the reset would also pass for a cascade that had not filtered at all.
        EXPECT_NE (cascade.getEarState (3, 0), (std::array<float, 2> { 0.0f, 0.0f }));
        cascade.reset();

        for (int stage = 0; stage < sEarStages; ++stage)
            for (int ear = 0; ear < 2; ++ear)
                EXPECT_EQ (cascade.getEarState (stage, ear), (std::array<float, 2> { 0.0f, 0.0f }));
    }
}

//==============================================================================
// A transition run must give the bits of the same sub-blocks run one by one, each after its own
// sections were set: outputs, states, and the sections left set for the calls after it.
namespace
{
struct TransitionCase
{
    const char* name;
    int subBlockLength;
    std::vector<int> runLengths; // each run of a round, with a plain call of 37 samples after it
    int numKept;                 // sub-blocks with sections of their own; 0 means all of them
    bool nearlyUnstable;
};

void PrintTo (const TransitionCase& c, std::ostream* os) { *os << c.name; }

class TransitionRunMatchesSubBlocks : public ::testing::TestWithParam<TransitionCase> {};

// Gives both cascades the same new sections. The draw that skips a section is made once for the
// pair, so a skipped one stays at its earlier value in both, and their settings remain equal if
// they were equal before.
void setRandomEarSections (juce::Random& random, bool nearlyUnstable, BinauralCascade& a, BinauralCascade& b)
{
    for (int stage = 0; stage < sEarStages; ++stage)
    {
        for (int ear = 0; ear < 2; ++ear)
        {
            // Now and then a section keeps what it had, as unmoved bands do.
            if (random.nextInt (3) == 0)
                continue;

            // The section has to stay alive in this variable while its raw coefficients are read
            // through the pointer below.
            const auto section = randomTestSection (random, nearlyUnstable);
            const auto* c = section->getRawCoefficients();
            a.setEarSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
            b.setEarSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
        }
    }
}

// Compares values, not bytes: 0.0 and -0.0 count as equal here, and a NaN would fail even if both
// sides had it. A failed ASSERT leaves only this helper; the calling test records the failure and
// runs on.
void expectSameStates (const BinauralCascade& a, const BinauralCascade& b, const std::string& where)
{
    for (int ear = 0; ear < 2; ++ear)
    {
        for (int stage = 0; stage < sEarStages; ++stage)
            ASSERT_EQ (a.getEarState (stage, ear), b.getEarState (stage, ear)) << where << ", stage " << stage << ", ear " << ear;

        for (int stage = 0; stage < sLowStages; ++stage)
            ASSERT_EQ (a.getLowState (stage, ear), b.getLowState (stage, ear)) << where << ", low stage " << stage;
    }
}
} // namespace

TEST_P (TransitionRunMatchesSubBlocks, BitForBit)
{
    const auto& testCase = GetParam();
    const auto subBlock = testCase.subBlockLength;
    juce::Random random (0x7a5e);
    BinauralCascade run, oneByOne;

    if (! run.isPipelined())
        GTEST_SKIP() << "the transition run needs the vector pipeline";

    const juce::ScopedNoDenormals flush;
    setRandomEarSections (random, testCase.nearlyUnstable, run, oneByOne);

    const auto lowPass = Coefficients::makeLowPass (48000.0, 1000.0f);

    for (int stage = 0; stage < sLowStages; ++stage)
    {
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto* c = lowPass->getRawCoefficients();
            run.setLowSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
            oneByOne.setLowSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
        }
    }

    for (int round = 0; round < 2; ++round)
    {
        for (auto length : testCase.runLengths)
        {
            ASSERT_TRUE (run.canProcessTransition (length, subBlock)) << length;
            // Rounded up, so a short last sub-block counts: 38 samples in sub-blocks of 8 make
            // five, the last one of 6 samples.
            const auto numSubBlocks = (length + subBlock - 1) / subBlock;
            const auto numKept = testCase.numKept > 0 ? juce::jmin (testCase.numKept, numSubBlocks) : numSubBlocks;

            std::array<std::vector<float>, 4> ours;

            for (auto& channel : ours)
            {
                channel.resize ((size_t) length);
                fillSignal (random, channel.data(), length);
            }

            auto theirs = ours;

            // The two sides meet the sections at different times. One cascade filters each
            // sub-block right after its sections were set, while the other only stores them under
            // the index k and filters the whole run in one go after the loop. The sections must be
            // set before they are kept.
            for (int k = 0; k < numSubBlocks; ++k)
            {
                const auto offset = k * subBlock, pieceLength = juce::jmin (subBlock, length - offset);

                // Sub-blocks past the kept ones get no new sections, so they go on with those of
                // the last kept one.
                if (k < numKept)
                {
                    setRandomEarSections (random, testCase.nearlyUnstable, run, oneByOne);
                    run.keepTransitionSubBlock (k);
                }

                oneByOne.process (theirs[0].data() + offset, theirs[1].data() + offset, theirs[2].data() + offset,
                                  theirs[3].data() + offset, pieceLength);
            }

            run.processTransition (ours[0].data(), ours[1].data(), ours[2].data(), ours[3].data(), length, subBlock, numKept);

            for (size_t channel = 0; channel < 4; ++channel)
                ASSERT_EQ (std::memcmp (ours[channel].data(), theirs[channel].data(), (size_t) length * sizeof (float)), 0)
                    << "channel " << channel << " of a run of " << length;

            expectSameStates (run, oneByOne, "after a run of " + std::to_string (length));

            // The sections left set are the last kept ones, and the states carry on.
            std::array<std::vector<float>, 4> after;

            // A plain call straight after the run shows up sections or states that were left wrong
            // inside the cascade although the run's own output was right.
            for (auto& channel : after)
            {
                channel.resize (37);
                fillSignal (random, channel.data(), 37);
            }

            auto afterTheirs = after;
            run.process (after[0].data(), after[1].data(), after[2].data(), after[3].data(), 37);
            oneByOne.process (afterTheirs[0].data(), afterTheirs[1].data(), afterTheirs[2].data(), afterTheirs[3].data(), 37);

            for (size_t channel = 0; channel < 4; ++channel)
                ASSERT_EQ (std::memcmp (after[channel].data(), afterTheirs[channel].data(), 37 * sizeof (float)), 0)
                    << "channel " << channel << " after a run of " << length;
        }
    }
}

// The longest runs are 64 sub-blocks at each length: 512 / 8, 1024 / 16 and 2048 / 32. The
// shortest, 38, 70 and 134, are four sub-blocks plus 6 samples. Lengths such as 61, 333 and 999
// end in a partial sub-block.
INSTANTIATE_TEST_SUITE_P (
    RunsAndSubBlocks, TransitionRunMatchesSubBlocks,
    ::testing::Values (
        TransitionCase { "EightsEveryOneKept", 8, { 512, 38, 100, 61 }, 0, false },
        TransitionCase { "EightsSomeKept", 8, { 512, 300 }, 3, true },
        TransitionCase { "EightsOneKept", 8, { 64, 77 }, 1, false },
        TransitionCase { "EightsLongest", 8, { 512 }, 0, true },
        TransitionCase { "Sixteens", 16, { 1024, 70, 333 }, 0, true },
        TransitionCase { "SixteensSomeKept", 16, { 1024 }, 5, false },
        TransitionCase { "ThirtyTwos", 32, { 2048, 134, 999 }, 0, false },
        TransitionCase { "ThirtyTwosSomeKept", 32, { 2048, 500 }, 2, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Checks both limits on the run length and the sub-block lengths that are taken. At 8 the shortest
// run is 38 samples and the longest 512, since 513 would need a 65th sub-block. Lengths of 5 and
// 12 are refused, although the run itself is long enough.
TEST (BinauralCascade, TransitionRunsOnlyWhereThePipelineFillsAndTheSlotsLast)
{
    BinauralCascade cascade;

    if (! cascade.isPipelined())
        GTEST_SKIP() << "the transition run needs the vector pipeline";

    EXPECT_FALSE (cascade.canProcessTransition (37, 8));
    EXPECT_TRUE (cascade.canProcessTransition (38, 8));
    EXPECT_TRUE (cascade.canProcessTransition (512, 8));
    EXPECT_FALSE (cascade.canProcessTransition (513, 8));
    EXPECT_FALSE (cascade.canProcessTransition (512, 5));
    EXPECT_FALSE (cascade.canProcessTransition (512, 12));
    EXPECT_TRUE (cascade.canProcessTransition (2048, 32));
    EXPECT_FALSE (cascade.canProcessTransition (133, 32));
    // The same arguments are accepted above by the pipelined engine, so only the choice of engine
    // can make this one fail.
    EXPECT_FALSE (BinauralCascade (Engine::portable).canProcessTransition (512, 8));
}
