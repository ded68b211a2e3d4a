// The processor against a plain model of its processing rules, built here from the framework's
// own parts: 44 juce::dsp::IIR::Filter<float> equalisers given fresh coefficient sets from the
// written-out designs at every smoothing step, eight framework crossover filters, the
// framework's linear delay lines, the same steps, limits, gains and mix. The model takes the
// processor's targets whenever the processor takes new ones, so it checks everything from the
// targets on. Over long transitions (a fade-in, a circling source that goes silent for a while, a
// swinging one, a rest), at
// the usual rates and at small and large blocks, the two outputs stay within 1e-5 of full scale.

#include "BinauralTestSupport.h"
#include "ExactlyEqual.h"
#include "WrittenOutDesign.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace binaural_test;

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using ModelFilter = juce::dsp::IIR::Filter<float>;
using ModelDelay = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
using Bands = BrimsoltAudioProcessor::BandArray;

// Moves by at most step and never overshoots: from 1000 towards 1025 with step 10 the values are
// 1010, 1020 and 1025. The last move adds just the remainder, which is what lets the exact
// comparisons in step() end a transition.
float stepToward (float current, float target, float step)
{
    auto difference = target - current;

    if (difference < -step)
        difference = -step;

    if (difference > step)
        difference = step;

    return current + difference;
}

// Makes a fresh set on each call, owned by the returned reference-counted pointer. The design
// supplies five values with the leading feedback coefficient already scaled to one, so 1.0f fills
// that fourth place.
Coefficients::Ptr designBand (int k, const BrimsoltAudioProcessor::FilterParameters& band, float rate)
{
    const auto c = writtenOutDesign (k, band.gainDb, band.frequencyHz, band.q, rate);
    return new Coefficients (c[0], c[1], c[2], 1.0f, c[3], c[4]);
}

// Keeps its own smoothed values and filter states and borrows just the targets. For each block,
// takeTargets comes first if the processor took new ones, then process; the model must see every
// block, because its states carry over from one to the next.
class ReferenceModel
{
public:
    ReferenceModel (double sampleRate, int maximumDelay) : rate (sampleRate)
    {
        const auto cutoff = BrimsoltAudioProcessor::crossoverCutoffFor (rate);

        // Each ear runs two of these second-order sections in series, which gives the crossover
        // fourth-order slopes; the low-passes are paired the same way.
        for (auto* f : { &hp[0], &hp[1], &hp[2], &hp[3] })
            f->coefficients = Coefficients::makeHighPass (rate, cutoff);

        for (auto* f : { &lp[0], &lp[1], &lp[2], &lp[3] })
            f->coefficients = Coefficients::makeLowPass (rate, cutoff);

        // Passes the signal through unchanged until the first step() installs real designs. It
        // already has second order, like those designs.
        for (auto* filters : { &eq[0], &eq[1] })
            for (auto& f : *filters)
                f.coefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

        // Follows the assignments because a filter sizes its state by the order of its
        // coefficients.
        for (auto* f : { &hp[0], &hp[1], &hp[2], &hp[3], &lp[0], &lp[1], &lp[2], &lp[3] })
            f->reset();

        for (auto& d : delays)
        {
            d.setMaximumDelayInSamples (maximumDelay);
            // One channel per line, as each ear has its own; hence channel 0 in pushSample and
            // popSample.
            d.prepare ({ rate, 65536, 1 });
        }

        current[0].fill ({});
        current[1].fill ({});
    }

    // Call it after the processor has run the block, when its new targets are in place. Ramping is
    // set even if nothing differs; the next step() then finds everything at its target and clears
    // it.
    void takeTargets (const BrimsoltAudioProcessor& p)
    {
        target = { stateOf (p).targetLeft, stateOf (p).targetRight };
        targetLatency = stateOf (p).targetLatency;
        targetGain = stateOf (p).targetGain;
        targetMix = stateOf (p).targetMix;
        ramping = true;
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        const juce::ScopedNoDenormals noDenormals;
        const auto n = buffer.getNumSamples();
        const auto dry = buffer;
        // Copied before the equalisers run, so the low band comes from the unequalised input and
        // only the high band is equalised.
        auto low = buffer;
        // Chosen once per block: if the transition ends midway, the remaining pieces keep their
        // length and only the steps stop. An empty block makes this zero, but then the loop does
        // not run.
        const auto subBlock = ramping ? juce::jmin (BrimsoltAudioProcessor::subBlockLengthFor (rate), n) : n;

        for (int offset = 0; offset < n; offset += subBlock)
        {
            // The last piece may be shorter, yet it takes a full step: 100 samples in sub-blocks
            // of 32 give 32, 32, 32 and 4, so four steps.
            const auto length = juce::jmin (subBlock, n - offset);

            if (ramping)
                step();

            for (int ear = 0; ear < 2; ++ear)
            {
                auto block = juce::dsp::AudioBlock<float> (buffer).getSingleChannelBlock ((size_t) ear).getSubBlock ((size_t) offset, (size_t) length);
                auto lowBlock = juce::dsp::AudioBlock<float> (low).getSingleChannelBlock ((size_t) ear).getSubBlock ((size_t) offset, (size_t) length);
                const juce::dsp::ProcessContextReplacing<float> context (block), lowContext (lowBlock);

                for (auto& f : eq[(size_t) ear])
                    f.process (context);

                hp[(size_t) ear].process (context);
                hp[(size_t) ear + 2].process (context);
                lp[(size_t) ear].process (lowContext);
                lp[(size_t) ear + 2].process (lowContext);

                // Gain goes on both bands as they are summed and ahead of the delay, so samples
                // already in the delay line keep the gain they entered with.
                buffer.applyGain (ear, offset, length, gain[(size_t) ear]);
                buffer.addFrom (ear, offset, low, ear, offset, length, gain[(size_t) ear]);

                auto* samples = buffer.getWritePointer (ear, offset);

                for (int i = 0; i < length; ++i)
                {
                    // Pushing before popping lets a delay of zero return the current sample.
                    delays[(size_t) ear].pushSample (0, samples[i]);
                    samples[i] = delays[(size_t) ear].popSample (0);
                }
            }
        }

        // The mix is applied once to the whole block, with the value the last step reached, not
        // piece by piece. At 0.25 the output is a quarter processed and three quarters dry.
        buffer.applyGain (mix);

        for (int ear = 0; ear < 2; ++ear)
            buffer.addFrom (ear, 0, dry, ear, 0, n, 1.0f - mix);
    }

private:
    // One smoothing step for everything at once. A gain 12 dB away needs about 240 of them, while
    // a frequency 100 Hz away needs 10, so the values arrive at different times.
    void step()
    {
        for (size_t ear = 0; ear < 2; ++ear)
        {
            for (size_t k = 0; k < 22; ++k)
            {
                auto& band = current[ear][k];
                const auto& goal = target[ear][k];
                band.gainDb = stepToward (band.gainDb, goal.gainDb, 0.05f);
                band.frequencyHz = stepToward (band.frequencyHz, goal.frequencyHz, 10.0f);
                // 0.010000001f is the next float above 0.01f, not another spelling of it.
                // Shortening it would change each full step of q and could shift when a band
                // arrives.
                band.q = stepToward (band.q, goal.q, 0.010000001f);
            }
        }

        // Replacing the coefficients leaves the filters' states alone, since the order stays the
        // same, so the sound runs on across the change.
        for (size_t k = 0; k < 22; ++k)
            for (size_t ear = 0; ear < 2; ++ear)
                eq[ear][k].coefficients = designBand ((int) k, current[ear][k], (float) rate);

        for (size_t ear = 0; ear < 2; ++ear)
        {
            latency[ear] = stepToward (latency[ear], targetLatency[ear], 1.0f);
            // Only the value given to the line is limited. The stored latency stays free to reach
            // a target beyond the maximum.
            delays[ear].setDelay (juce::jlimit (0.0f, (float) delays[ear].getMaximumDelayInSamples(), latency[ear]));
            gain[ear] = juce::jlimit (0.0f, 1.5f, stepToward (gain[ear], targetGain[ear], 0.01f));
        }

        mix = stepToward (mix, targetMix, 0.01f);

        auto atTarget = exactlyEqual (mix, targetMix);

        for (size_t ear = 0; ear < 2; ++ear)
        {
            // The stored gain is limited, so its target must be limited here too: a target of 1.6
            // is held at 1.5, and comparing with 1.6 would keep the model ramping for ever.
            atTarget = atTarget && exactlyEqual (latency[ear], targetLatency[ear]) && exactlyEqual (gain[ear], juce::jlimit (0.0f, 1.5f, targetGain[ear]));

            for (size_t k = 0; k < 22; ++k)
                atTarget = atTarget && exactlyEqual (current[ear][k].gainDb, target[ear][k].gainDb)
                           && exactlyEqual (current[ear][k].frequencyHz, target[ear][k].frequencyHz)
                           && exactlyEqual (current[ear][k].q, target[ear][k].q);
        }

        ramping = ! atTarget;
    }

    double rate;
    std::array<std::array<ModelFilter, 22>, 2> eq;
    std::array<ModelFilter, 4> hp, lp; // first sections of left and right, then the second ones
    std::array<ModelDelay, 2> delays;
    std::array<Bands, 2> current {}, target {};
    // A gain of zero is what makes the first transition a fade-in.
    std::array<float, 2> latency { 0.0f, 0.0f }, targetLatency { 0.0f, 0.0f }, gain { 0.0f, 0.0f }, targetGain { 0.0f, 0.0f };
    float mix = 1.0f, targetMix = 1.0f;
    bool ramping = false;
};

struct Case
{
    double rate;
    int blockSize;
    bool shippedTables;

    // Found by GoogleTest when it prints the parameter of a failing case, and used for the summary
    // line of each run.
    friend std::ostream& operator<< (std::ostream& out, const Case& c)
    {
        return out << c.blockSize << " samples at " << c.rate << " Hz, " << (c.shippedTables ? "shipped" : "varying") << " tables";
    }
};

class ProcessorMatchesTheReferenceModel : public ::testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (ProcessorMatchesTheReferenceModel, OverLongTransitions)
{
    const auto& c = GetParam();
    BrimsoltAudioProcessor processor;
    prepare (processor, c.rate, c.blockSize);

    if (! c.shippedTables)
        varyingTables().installInto (processor);

    // The processor must be prepared by now, because its left delay line supplies the maximum that
    // limits the latency of both ears in the model.
    ReferenceModel model (c.rate, stateOf (processor).delayLeft.getMaximumDelayInSamples());

    // A fade-in from rest, one circle in two seconds with a new value every block, a second of
    // swings between the sides, then the settling.
    const auto blocksPerSecond = (int) std::ceil (c.rate / c.blockSize);
    // Time is counted in blocks: 48000 Hz with 2048 samples gives 23.4, rounded up to 24 per
    // second and 96 in all.
    const auto totalBlocks = 4 * blocksPerSecond;
    // This noise makes states pass the snapping threshold at sub-block ends while the source moves.
    juce::Random random (11);
    juce::AudioBuffer<float> block (2, c.blockSize);
    auto largest = 0.0;
    auto peak = 0.0f;

    for (int index = 0; index < totalBlocks; ++index)
    {
        // The circle starts at 0 degrees at 0.5 s, is at 90 at 1.0 s and wraps from just below 180
        // to -180 at 1.5 s.
        const auto seconds = (double) index / blocksPerSecond;

        if (seconds >= 0.5 && seconds < 2.5)
            setParameter (processor, azimuthParameter, (float) std::fmod ((seconds - 0.5) * 180.0 + 180.0, 360.0) - 180.0f);
        else if (seconds >= 2.5 && seconds < 3.5)
            setParameter (processor, azimuthParameter, index % 2 == 0 ? 90.0f : -90.0f);

        // A quarter second of silence while circling lets the filter states decay through the
        // region where they snap to zero.
        if (seconds >= 1.75 && seconds < 2.0)
            block.clear();
        else
            fillNoise (block, random, 0.5f);

        // Taken before processOnce overwrites the block, so both sides start from the same input.
        auto expected = block;

        // Read before the call to learn whether this block takes new targets; the targets
        // themselves are copied after it, and before the model runs, so both start moving in the
        // same block.
        const auto takesTargets = stateOf (processor).parametersChanged.load();
        processOnce (processor, block);

        if (takesTargets)
            model.takeTargets (processor);

        model.process (expected);

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < c.blockSize; ++i)
            {
                largest = juce::jmax (largest, std::abs ((double) block.getSample (channel, i) - (double) expected.getSample (channel, i)));
                // Measured on the model's output, so that two silent signals cannot pass as a
                // match.
                peak = juce::jmax (peak, std::abs (expected.getSample (channel, i)));
            }
        }
    }

    RecordProperty ("largestDifference", juce::String (largest, 9).toStdString());
    std::cout << "[ reference ] " << c << ": largest difference " << largest << ", peak " << peak << std::endl;
    EXPECT_LT (largest, 1.0e-5);
    EXPECT_GT (peak, 0.1f) << "the comparison needs a signal";
}

// Block sizes such as 1, 7 and 13 matter because a block shorter than a sub-block still takes one
// step: with single samples the model steps at every sample while ramping.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ProcessorMatchesTheReferenceModel,
                          ::testing::Values (Case { 44100.0, 16, true }, Case { 44100.0, 2048, true },
                                             Case { 48000.0, 13, true }, Case { 48000.0, 512, true },
                                             Case { 48000.0, 64, false }, Case { 48000.0, 2048, false },
                                             Case { 96000.0, 32, true }, Case { 96000.0, 4096, true },
                                             Case { 192000.0, 64, true }, Case { 192000.0, 4096, true },
                                             Case { 192000.0, 256, false }, Case { 88200.0, 7, true },
                                             Case { 176400.0, 1, true }));
