// Block processing: smoothing in sub-blocks, the end of a transition, the signal chain and the mix.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

using namespace binaural_test;

namespace
{
// Gives each test a fresh processor with tables of its own. A test calls start first, then sets
// parameters and processes blocks; the state it checks is read through stateOf.
class BinauralProcessing : public ::testing::Test
{
protected:
    // The tables go in after the preparation, because prepareToPlay copies the delivered tables
    // into the processor and would replace them.
    void start (double rate, int blockSize, const FixtureTables& newTables)
    {
        tables = newTables;
        prepare (processor, rate, blockSize);
        tables.installInto (processor);
    }

    // Equaliser flat and both ears at unity: what is left is the crossover, the delays and the mix.
    void makeNeutral()
    {
        setParameter (processor, filterParameter, 0.0f);
        setParameter (processor, volumeParameter, 0.0f);
    }

    // The same seed gives the same signal, so two processors can be fed identical input without
    // sharing a buffer.
    juce::AudioBuffer<float> noise (int length, int seed = 1) const
    {
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (seed);
        fillNoise (buffer, random);
        return buffer;
    }

    // A single 1 at the first sample of both channels, so the processed block is the impulse
    // response of the chain, cut off at the block's end.
    static juce::AudioBuffer<float> impulse (int length)
    {
        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        return buffer;
    }

    BrimsoltAudioProcessor processor;
    FixtureTables tables;
};

// Evaluates the Fourier sum at one frequency, which need not fall on a grid of length-sized bins.
// There is no window and no scaling, so for the response to a unit impulse the magnitude is the
// gain at that frequency, provided the response has died away within the given length.
std::complex<double> spectrumAt (const float* samples, int length, double frequency, double rate)
{
    std::complex<double> sum;

    for (int n = 0; n < length; ++n)
        sum += (double) samples[n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * n / rate);

    return sum;
}
} // namespace

//==============================================================================
TEST (BinauralSubBlocks, LengthFollowsTheSampleRate)
{
    // The length does not simply grow with the rate: 88200 and 176400 Hz keep 8 samples while
    // 96000 Hz has 16. At 48000, 96000 and 192000 Hz the steps come equally often, 6000 a second.
    // From 192000 to 384000 Hz the length stays at 32.
    const std::pair<double, int> cases[] = { { 44100.0, 8 },  { 48000.0, 8 },   { 88200.0, 8 },   { 96000.0, 16 },
                                             { 176400.0, 8 }, { 192000.0, 32 }, { 384000.0, 32 }, { 22050.0, 8 } };

    for (const auto& [rate, length] : cases)
        EXPECT_EQ (BrimsoltAudioProcessor::subBlockLengthFor (rate), length) << rate;
}

// The expected steps are the block size divided by the sub-block length, rounded up: 13 samples at
// 48000 Hz are 8 + 5, two steps, and 20 samples at 96000 Hz are 16 + 4, also two.
struct StepsCase
{
    double rate;
    int blockSize, steps;

    friend std::ostream& operator<< (std::ostream& out, const StepsCase& c)
    {
        return out << c.blockSize << " samples at " << c.rate << " Hz";
    }
};

// Adds a parameter to the plain fixture, so that these parameterised tests can use its start and
// noise as well.
class BinauralSmoothingSteps : public BinauralProcessing,
                               public ::testing::WithParamInterface<StepsCase>
{
};

// Each smoothing step moves an ear delay by one sample, so after the first block of a transition
// from zero the current delay counts the steps the block took.
TEST_P (BinauralSmoothingSteps, OneStepPerSubBlockDuringATransition)
{
    const auto& c = GetParam();
    auto fixture = FixtureTables();
    // Far more than the 512 steps of the longest case, so no case reaches the target and the delay
    // goes on counting.
    fixture.latency.fill (1000.0f);
    start (c.rate, c.blockSize, fixture);

    auto block = noise (c.blockSize);
    processOnce (processor, block);

    EXPECT_TRUE (stateOf (processor).ramping);
    EXPECT_EQ (stateOf (processor).currentLatency[0], (float) c.steps);
    EXPECT_EQ (stateOf (processor).currentLatency[1], (float) c.steps);
    // The gain climbs from 0 by 0.01 a step and stops at 1: 64 steps give 0.64, 512 steps give 1.
    // Adding 0.01 over and over rounds a little, hence the tolerance; the delays above are whole
    // numbers and compare exactly.
    EXPECT_NEAR (stateOf (processor).currentGain[0], juce::jmin (1.0f, 0.01f * (float) c.steps), 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, BinauralSmoothingSteps,
                          ::testing::Values (StepsCase { 48000.0, 512, 64 }, StepsCase { 48000.0, 13, 2 },
                                             StepsCase { 48000.0, 5, 1 }, StepsCase { 48000.0, 1, 1 },
                                             StepsCase { 48000.0, 4096, 512 }, StepsCase { 44100.0, 512, 64 },
                                             StepsCase { 88200.0, 512, 64 }, StepsCase { 96000.0, 512, 32 },
                                             StepsCase { 96000.0, 20, 2 }, StepsCase { 176400.0, 512, 64 },
                                             StepsCase { 192000.0, 512, 16 }, StepsCase { 384000.0, 512, 16 }));

//==============================================================================
TEST_F (BinauralProcessing, ParameterChangeDuringATransitionContinuesFromTheCurrentValues)
{
    // A block of 64 samples at 48 kHz is eight sub-blocks, so each value can take eight steps per
    // block.
    start (48000.0, 64, tellingRowTables());
    setParameter (processor, azimuthParameter, 90.0f);

    auto block = noise (64);
    processOnce (processor, block);
    EXPECT_EQ (stateOf (processor).currentLatency[0], 8.0f);    // eight steps toward 29.40625
    EXPECT_EQ (stateOf (processor).currentLatency[1], 2.8125f); // reached in the third step

    setParameter (processor, azimuthParameter, -90.0f);
    EXPECT_EQ (stateOf (processor).targetLatency[0], 29.40625f) << "new targets wait for the next block";

    processOnce (processor, block);
    // The left delay goes down from 8 in whole steps and lands on its target in the sixth, since
    // the last step is shortened: 3 to 2.8125. The right one turns round and climbs eight steps
    // from 2.8125.
    EXPECT_EQ (stateOf (processor).currentLatency[0], 2.8125f);
    EXPECT_EQ (stateOf (processor).currentLatency[1], 10.8125f);
}

// The mix moves from 1 to 0.98 in two steps; the rest of the block takes no step, and the blend
// uses the last value for the whole block. A twin left at Mix 100 gives the wet signal.
TEST_F (BinauralProcessing, TransitionEndsInTheStepThatReachesEveryTarget)
{
    start (48000.0, 512, varyingTables());
    BrimsoltAudioProcessor twin;
    prepare (twin, 48000.0, 512);
    tables.installInto (twin);

    for (auto* p : { &processor, &twin })
    {
        setParameter (*p, azimuthParameter, 30.0f);
        // Both processors have to be at rest first. Then the mix is the only value that moves, and
        // the twin's filters, delays and gains stay equal to those of the processor under test.
        ASSERT_TRUE (settle (*p, 512));
    }

    // The returned value confirms that the parameter took 98 exactly, without rounding to another
    // step.
    EXPECT_EQ (setParameter (processor, mixParameter, 98.0f), 98.0f);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "block with the transition" : "next block, in one piece");
        const auto input = noise (512, 10 + round);
        // Both copies are made before processing, which overwrites its buffer; the untouched input
        // is needed again for the dry part of the expected blend.
        auto ours = input, wet = input;
        processOnce (processor, ours);
        processOnce (twin, wet);

        EXPECT_FALSE (stateOf (processor).ramping);
        EXPECT_EQ (stateOf (processor).currentMix, stateOf (processor).targetMix);

        const auto mix = stateOf (processor).currentMix;

        // Compared exactly, so the expression has to round as the processor's own blend does.
        // Regrouping it, for example as input + mix * (wet - input), could change the last bit and
        // fail the test.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (ours.getSample (channel, i), wet.getSample (channel, i) * mix + input.getSample (channel, i) * (1.0f - mix))
                    << "channel " << channel << " sample " << i;
    }
}

TEST_F (BinauralProcessing, EarGainIsLimitedWhileTheTransitionRunsOn)
{
    auto fixture = tellingRowTables();
    fixture.volume[45] = 9.48f; // boost 1 + 8.48 / 10.6 = 1.8 for the louder ear
    fixture.volume[135] = 1.0f;
    start (48000.0, 256, fixture);
    setParameter (processor, azimuthParameter, 90.0f);

    auto block = noise (256);
    auto highest = 0.0f;

    // Before the first block only parametersChanged is set and ramping is still false, so the loop
    // has to watch both. The limit of 2000 blocks turns a transition that does not end into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 2000 && (stateOf (processor).ramping || stateOf (processor).parametersChanged.load()); ++i)
    {
        processOnce (processor, block);
        highest = juce::jmax (highest, stateOf (processor).currentGain[1]);
    }

    EXPECT_NEAR (stateOf (processor).targetGain[1], 1.8f, 1.0e-5f);
    EXPECT_FALSE (stateOf (processor).ramping) << "the transition ends once the other values are in place";
    // The current gain stops at the limit of 1.5 and never gets to its target of 1.8. The end of
    // the transition must therefore not wait for the two to be equal.
    EXPECT_EQ (stateOf (processor).currentGain[1], 1.5f);
    EXPECT_EQ (highest, 1.5f);
}

TEST_F (BinauralProcessing, DelayLineAppliesAtMostItsCapacity)
{
    auto fixture = FixtureTables();
    fixture.latency[0] = 1000.0f;
    start (48000.0, 512, fixture);

    ASSERT_TRUE (settle (processor, 512));
    EXPECT_EQ (stateOf (processor).currentLatency[0], 1000.0f) << "the current delay follows its target";
    // Confirms that the capacity really is below the 1000 samples asked for; otherwise the next
    // check would not show any limiting.
    EXPECT_LT (stateOf (processor).delayLeft.getMaximumDelayInSamples(), 1000);
    EXPECT_EQ (stateOf (processor).delayLeft.getDelay(), (float) stateOf (processor).delayLeft.getMaximumDelayInSamples());
}

//==============================================================================
TEST_F (BinauralProcessing, MixBlendsTheUndelayedInputWithTheProcessedSignal)
{
    auto fixture = FixtureTables();
    fixture.latency[0] = 10.0f;
    start (48000.0, 512, fixture);
    makeNeutral();

    {
        SCOPED_TRACE ("Mix 100: the processed signal alone, delayed by ten samples");
        ASSERT_TRUE (settle (processor, 512));
        auto out = impulse (512);
        processOnce (processor, out);

        for (int channel = 0; channel < 2; ++channel)
        {
            // Ten samples of delay leave samples 0 to 9 without any processed signal, and at Mix
            // 100 no dry impulse may show through either.
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ (out.getSample (channel, i), 0.0f) << i;

            // The RMS level is the root of the energy divided by 512, so squaring it and
            // multiplying by 512 gives back the energy. An all-pass keeps the energy of the unit
            // impulse, which is 1.
            const auto rms = out.getRMSLevel (channel, 0, 512);
            EXPECT_NEAR (rms * rms * 512.0f, 1.0f, 1.0e-3f) << "the crossover sums to an all-pass";
        }
    }
    {
        SCOPED_TRACE ("Mix 50");
        setParameter (processor, mixParameter, 50.0f);
        ASSERT_TRUE (settle (processor, 512));
        auto out = impulse (512);
        processOnce (processor, out);
        // At sample 0 only the undelayed input is there, 0.5 * 1, as the processed part starts ten
        // samples later. At sample 5 there is neither.
        EXPECT_EQ (out.getSample (0, 0), 0.5f);
        EXPECT_EQ (out.getSample (1, 5), 0.0f);
    }
    {
        SCOPED_TRACE ("Mix 0: the input exactly");
        setParameter (processor, mixParameter, 0.0f);
        ASSERT_TRUE (settle (processor, 512));
        const auto input = noise (512);
        auto out = input;
        processOnce (processor, out);
        EXPECT_TRUE (bitIdentical (out, input));
    }
}

// With the equaliser flat, each ear is its gain times an all-pass: flat at every frequency, so
// the gain acts on both sides of the crossover alike.
TEST_F (BinauralProcessing, EarGainActsOnBothBandsOfTheCrossover)
{
    start (48000.0, 4096, tellingRowTables());
    setParameter (processor, filterParameter, 0.0f);
    setParameter (processor, latencyParameter, 0.0f);
    setParameter (processor, azimuthParameter, 90.0f);
    // With settled gains the impulse meets a chain that no longer changes, so one response
    // describes it at each frequency.
    ASSERT_TRUE (settle (processor, 4096));

    auto response = impulse (4096);
    processOnce (processor, response);

    for (int channel = 0; channel < 2; ++channel)
        for (const auto frequency : { 50.0, 300.0, 900.0, 1000.0, 1100.0, 4000.0, 15000.0 })
            EXPECT_NEAR (std::abs (spectrumAt (response.getReadPointer (channel), 4096, frequency, 48000.0)),
                         stateOf (processor).currentGain[(size_t) channel], 1.0e-3)
                << "channel " << channel << " at " << frequency << " Hz";
}

//==============================================================================
TEST_F (BinauralProcessing, RepeatedPreparationKeepsTheCurrentValuesAndEmptiesTheSignalState)
{
    start (48000.0, 64, tellingRowTables());
    setParameter (processor, azimuthParameter, 90.0f);
    ASSERT_TRUE (settle (processor, 64));

    auto loud = noise (64);
    processOnce (processor, loud);

    // These are copies, not references, so they keep the values from before the second
    // preparation.
    const auto left = stateOf (processor).currentLeft;
    const auto gain = stateOf (processor).currentGain;
    const auto latency = stateOf (processor).currentLatency;
    const auto mix = stateOf (processor).currentMix;

    // Changed while no audio is processed: the preparation must neither lose the change nor jump
    // to its targets.
    setParameter (processor, azimuthParameter, -90.0f);
    processor.releaseResources();
    prepare (processor, 48000.0, 64);

    EXPECT_TRUE (stateOf (processor).parametersChanged.load());
    EXPECT_EQ (stateOf (processor).currentGain, gain);
    EXPECT_EQ (stateOf (processor).currentLatency, latency);
    EXPECT_EQ (stateOf (processor).currentMix, mix);

    for (size_t k = 0; k < 22; ++k)
        EXPECT_EQ (stateOf (processor).currentLeft[k].frequencyHz, left[k].frequencyHz);

    // Feeding silence makes leftovers audible: anything still held in a filter or delay line from
    // the loud block would come out as a non-zero sample.
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    processOnce (processor, silence);

    EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f) << "filters and delay lines start empty";
    EXPECT_TRUE (stateOf (processor).ramping);
    EXPECT_EQ (stateOf (processor).currentLatency[0], 21.40625f) << "eight steps from 29.40625 toward 2.8125";
    EXPECT_EQ (stateOf (processor).currentLatency[1], 10.8125f);
}

// The expected gain of 0 and mix of 1 are the values a new processor starts with.
TEST_F (BinauralProcessing, EmptyBlockChangesNothing)
{
    start (48000.0, 512, FixtureTables());
    juce::AudioBuffer<float> empty (2, 0);
    processOnce (processor, empty);

    EXPECT_TRUE (stateOf (processor).parametersChanged.load()) << "the change waits for the next non-empty block";
    EXPECT_FALSE (stateOf (processor).ramping);
    EXPECT_EQ (stateOf (processor).currentGain[0], 0.0f);
    EXPECT_EQ (stateOf (processor).currentMix, 1.0f);
}

// Cutting the same signal into other block lengths gives the same output: in the steady state any
// lengths, during a transition lengths that keep the sub-block grid.
TEST_F (BinauralProcessing, OutputDoesNotDependOnTheBlockLengths)
{
    const auto input = noise (20000, 3);
    const std::vector<int> anyLengths { 512, 1, 7, 100, 404, 33, 512, 2 };
    // All are multiples of 8. A block of 100 samples would end in a sub-block of 4, which takes a
    // full step, so 13 steps would pass where the uncut signal has taken 12.5 and the outputs
    // would drift apart.
    const std::vector<int> gridLengths { 8, 64, 256, 120, 512, 16 };

    for (const auto steady : { true, false })
    {
        SCOPED_TRACE (steady ? "steady" : "transition");
        const auto& lengths = steady ? anyLengths : gridLengths;

        BrimsoltAudioProcessor a, b;

        for (auto* p : { &a, &b })
        {
            prepare (*p, 48000.0, 512);
            varyingTables().installInto (*p);
            setParameter (*p, azimuthParameter, 60.0f);

            if (steady)
            {
                ASSERT_TRUE (settle (*p, 512));
            }
        }

        const auto whole = render (a, input, [] (int) { return 512; });
        const auto cut = render (b, input, [&] (int index) { return lengths[(size_t) index % lengths.size()]; });

        if (! steady)
        {
            // The signal covers 2500 steps. If the transition ended early, the rest of the
            // comparison would only repeat the steady case.
            ASSERT_TRUE (stateOf (a).ramping) << "the transition has to last through the signal";
        }

        EXPECT_TRUE (bitIdentical (whole, cut));
    }
}
