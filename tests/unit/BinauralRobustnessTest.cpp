// Behaviour beyond the usual host contract: other sample rates, very long and over-long blocks,
// non-finite input.

#include "BinauralTestSupport.h"
#include "ExactlyEqual.h"

#include <gtest/gtest.h>

#include <limits>

using namespace binaural_test;

namespace
{
// Stereo noise that is fixed by its seed, so that processors to be compared can be given the same
// blocks.
juce::AudioBuffer<float> noiseBlock (int length, int seed)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (seed);
    fillNoise (buffer, random);
    return buffer;
}

// Compares magnitudes, so a negative peak counts too. Of equal peaks the first one wins, and an
// empty buffer gives 0.
int peakIndex (const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;

    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;

    return best;
}

// The level of both channels together, as the root of the mean of their two mean squares: 0.3 and
// 0.4 give sqrt(0.125), about 0.354. One silent channel does not bring it to zero.
float rmsOf (const juce::AudioBuffer<float>& buffer)
{
    return std::sqrt (0.5f * (std::pow (buffer.getRMSLevel (0, 0, buffer.getNumSamples()), 2.0f)
                              + std::pow (buffer.getRMSLevel (1, 0, buffer.getNumSamples()), 2.0f)));
}
} // namespace

//==============================================================================
// The tables hold delays in samples at 48 kHz; the time between the ears stays the same in seconds.
TEST (BinauralSampleRates, InterauralDelayStaysTheSameInSeconds)
{
    auto tables = tellingRowTables();
    tables.latency[45] = 20.0f;
    tables.latency[135] = 4.0f;

    for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        BrimsoltAudioProcessor processor;
        prepare (processor, rate, 4096);
        tables.installInto (processor);
        setParameter (processor, azimuthParameter, 90.0f);
        setParameter (processor, filterParameter, 0.0f);
        setParameter (processor, volumeParameter, 0.0f);
        ASSERT_TRUE (settle (processor, 4096));

        const auto scale = (float) (rate / 48000.0);
        EXPECT_EQ (stateOf (processor).targetLatency[0], 20.0f * scale);
        EXPECT_EQ (stateOf (processor).targetLatency[1], 4.0f * scale);
        EXPECT_EQ (stateOf (processor).delayLeft.getDelay(), 20.0f * scale);

        // At 44100 Hz the delays are 18.375 and 3.675 samples. The difference of 14.7 is not a
        // whole number, so peak positions cannot show it exactly. At the other rates both delays
        // are whole: at 96000 Hz they are 40 and 8, and the peaks lie 32 apart.
        if (! exactlyEqual (rate, 44100.0))
        {
            juce::AudioBuffer<float> response (2, 4096);
            response.clear();
            response.setSample (0, 0, 1.0f);
            response.setSample (1, 0, 1.0f);
            processOnce (processor, response);
            EXPECT_EQ (peakIndex (response, 0) - peakIndex (response, 1), (int) (16.0 * rate / 48000.0));
        }
    }
}

TEST (BinauralSampleRates, DelayLinesHoldTheLongestTableDelayAtHighRates)
{
    for (const auto rate : { 192000.0, 384000.0 })
    {
        SCOPED_TRACE (rate);
        BrimsoltAudioProcessor processor;
        prepare (processor, rate, 512);

        // The delivered table, as prepareToPlay copied it: put the source at its longest delay.
        const auto& latencies = stateOf (processor).latencyTable;
        const auto longest = (int) (std::max_element (latencies.begin(), latencies.end()) - latencies.begin());
        // Table rows are two degrees apart, while the azimuth parameter runs from -180 to 180. Row
        // 135 stands for 270 degrees and is set as -90.
        const auto angle = 2.0f * (float) longest;
        setParameter (processor, azimuthParameter, angle <= 180.0f ? angle : angle - 360.0f);
        setParameter (processor, latencyParameter, 150.0f);
        ASSERT_TRUE (settle (processor, 512));

        // The latency parameter of 150 percent and the sample rate both stretch the table's delay:
        // at 192000 Hz it is 1.5 * 4 = 6 times the stored value.
        const auto expected = latencies[(size_t) longest] * 1.5f * (float) (rate / 48000.0);
        EXPECT_EQ (stateOf (processor).currentLatency[0], expected);
        EXPECT_EQ (stateOf (processor).delayLeft.getDelay(), expected) << "the delay line applies it without limiting";
    }
}

// At low rates the 20 kHz band limit lies above half the sample rate; the designs stay stable.
TEST (BinauralSampleRates, LowRatesStayStableThroughSweeps)
{
    for (const auto rate : { 8000.0, 16000.0, 22050.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        BrimsoltAudioProcessor processor;
        prepare (processor, rate, 256);
        varyingTables().installInto (processor);

        for (int block = 0; block < 400; ++block)
        {
            // A new direction every 40 blocks keeps the filters moving: block 40 goes to 280 - 180
            // = 100 degrees, block 80 to 200 - 180 = 20.
            if (block % 40 == 0)
                setParameter (processor, azimuthParameter, (float) (block * 7 % 360) - 180.0f);

            auto buffer = noiseBlock (256, block);
            processOnce (processor, buffer);

            ASSERT_TRUE (allFinite (buffer)) << "block " << block;
            // Needed besides the check for finite samples, because the output guard replaces a
            // non-finite block with silence, which is finite as well.
            ASSERT_GT (rmsOf (buffer), 1.0e-3f) << "block " << block << " was silenced";
            ASSERT_LT (buffer.getMagnitude (0, 256), 50.0f) << "block " << block;
        }
    }
}

//==============================================================================
// Pieces of an over-long block are processed exactly as separate blocks of those lengths would
// be, the mix of each piece included: whole sub-blocks of the prepared size, then the rest.
TEST (BinauralBlockLengths, BlocksLongerThanPreparedAreProcessedInPieces)
{
    struct Case
    {
        int prepared, block;
        std::vector<int> pieces;
    };

    // Prepared for 100 samples, a piece is cut to 96, twelve sub-blocks of 8; ten of them and a
    // piece of 40 make up 1000. Prepared for 5, less than one sub-block, the pieces are 5 long,
    // and twelve of them and a 4 make 64.
    const Case cases[] = { { 256, 4096, { 256 } },
                           { 100, 1000, { 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 40 } },
                           { 5, 64, { 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("prepared " + juce::String (c.prepared) + ", block " + juce::String (c.block));
        BrimsoltAudioProcessor ours, separate;

        for (auto* p : { &ours, &separate })
        {
            prepare (*p, 48000.0, c.prepared);
            varyingTables().installInto (*p);
            // From 1 down to 0.6 the mix needs 40 steps, more than the 32 in a piece of 256
            // samples. Successive pieces therefore blend with different values, and one value for
            // the whole over-long block would show up.
            setParameter (*p, mixParameter, 60.0f);
        }

        const auto input = noiseBlock (c.block * 4, 4);
        const auto whole = render (ours, input, [&] (int) { return c.block; });
        // The list of pieces covers one long block and starts again for each of the four in the
        // input.
        const auto inPieces = render (separate, input, [&] (int index) { return c.pieces[(size_t) index % c.pieces.size()]; });

        EXPECT_TRUE (stateOf (ours).ramping) << "the first transition lasts through the signal";
        EXPECT_TRUE (bitIdentical (whole, inPieces));
    }
}

// The length does not fit into 16 bits, so a sample counter of that width would wrap. The second
// processor gets the same signal in blocks of 4096, a multiple of 8 that keeps the sub-block grid.
TEST (BinauralBlockLengths, BlocksOf65536SamplesAndMoreAreProcessedFully)
{
    constexpr int length = 70000;
    auto tables = varyingTables();
    tables.latency.fill (10000.0f); // one sample per step: the transition outlasts the block

    BrimsoltAudioProcessor one, many;

    for (auto* p : { &one, &many })
    {
        prepare (*p, 48000.0, length);
        tables.installInto (*p);
    }

    const auto input = noiseBlock (length, 5);
    const auto whole = render (one, input, [] (int) { return length; });
    const auto inBlocks = render (many, input, [] (int) { return 4096; });

    EXPECT_TRUE (stateOf (one).ramping);
    // 70000 / 8 = 8750 steps of one sample each, still short of the target of 10000.
    EXPECT_EQ (stateOf (one).currentLatency[0], (float) (length / 8)) << "one step per sub-block to the end";
    EXPECT_TRUE (bitIdentical (whole, inBlocks));
}

//==============================================================================
struct BadSample
{
    int channel, index;
    float value;
    float mix;

    friend std::ostream& operator<< (std::ostream& out, const BadSample& b)
    {
        return out << b.value << " at channel " << b.channel << " sample " << b.index << ", mix " << b.mix;
    }
};

class BinauralNonFiniteInput : public ::testing::TestWithParam<BadSample>
{
};

// A bad sample is taken as 0 before the chain: this block and the following ones come out
// exactly as they would with a 0 in its place, the dry part of the mix included.
TEST_P (BinauralNonFiniteInput, CostsOnlyTheBadSample)
{
    const auto& bad = GetParam();
    BrimsoltAudioProcessor processor, reference;

    for (auto* p : { &processor, &reference })
    {
        prepare (*p, 48000.0, 512);
        varyingTables().installInto (*p);
        setParameter (*p, azimuthParameter, 45.0f);
        setParameter (*p, mixParameter, bad.mix);
        // At rest, both processors have the same state, so a difference after this point can only
        // come from the bad sample.
        ASSERT_TRUE (settle (*p, 512));
    }

    auto poisoned = noiseBlock (512, 6);
    auto clean = poisoned;
    poisoned.setSample (bad.channel, bad.index, bad.value);
    clean.setSample (bad.channel, bad.index, 0.0f);
    processOnce (processor, poisoned);
    processOnce (reference, clean);

    EXPECT_TRUE (allFinite (poisoned));
    EXPECT_GT (rmsOf (poisoned), 0.01f) << "the block comes through";
    EXPECT_TRUE (bitIdentical (poisoned, clean));

    // The filters and delay lines carry the past on, so a trace of the bad value left in them
    // would appear in these later blocks even if its own block came out right.
    for (int block = 0; block < 4; ++block)
    {
        SCOPED_TRACE ("block " + juce::String (block) + " after");
        const auto input = noiseBlock (512, 20 + block);
        auto ours = input, theirs = input;
        processOnce (processor, ours);
        processOnce (reference, theirs);

        ASSERT_TRUE (allFinite (ours));
        EXPECT_TRUE (bitIdentical (ours, theirs));

        // At Mix 0 the output is the input itself, bit for bit, so nothing left over from the
        // processed side may reach it.
        if (exactlyEqual (bad.mix, 0.0f))
        {
            EXPECT_TRUE (bitIdentical (ours, input));
        }
    }
}

// The positions include the first and the last sample of a block. Mix 0 and 50 bring in the dry
// path, where a bad value could reach the output without passing through the filters.
INSTANTIATE_TEST_SUITE_P (
    NanAndInfinity, BinauralNonFiniteInput,
    ::testing::Values (BadSample { 0, 100, std::numeric_limits<float>::quiet_NaN(), 100.0f },
                       BadSample { 1, 0, std::numeric_limits<float>::infinity(), 100.0f },
                       BadSample { 0, 511, -std::numeric_limits<float>::infinity(), 100.0f },
                       BadSample { 1, 300, std::numeric_limits<float>::quiet_NaN(), 0.0f },
                       BadSample { 0, 7, std::numeric_limits<float>::quiet_NaN(), 50.0f }));

// Should a non-finite value arise inside the chain all the same, the block is written as silence,
// the filters and delay lines start empty, and the next blocks sound again.
TEST (BinauralNonFiniteInside, OutputGuardSilencesTheBlockAndRecovers)
{
    BrimsoltAudioProcessor processor;
    prepare (processor, 48000.0, 512);
    varyingTables().installInto (processor);
    ASSERT_TRUE (settle (processor, 512));

    // Planted directly in the smoothed gain, since a bad input sample is replaced by 0 before it
    // gets into the chain.
    BrimsoltAudioProcessorTestAccess::currentGain (processor)[0] = std::numeric_limits<float>::quiet_NaN();
    auto spoilt = noiseBlock (512, 8);
    processOnce (processor, spoilt);
    EXPECT_EQ (spoilt.getMagnitude (0, 512), 0.0f);

    for (int block = 0; block < 4; ++block)
    {
        auto next = noiseBlock (512, 30 + block);
        processOnce (processor, next);
        ASSERT_TRUE (allFinite (next));

        // The first block after the silent one only has to be finite; a normal level is asked for
        // from the second on.
        if (block > 0)
        {
            EXPECT_GT (rmsOf (next), 0.01f) << "block " << block << " after";
        }
    }
}
