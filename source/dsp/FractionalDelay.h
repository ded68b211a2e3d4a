#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A one-channel delay line with linear interpolation that gives the same samples, bit for bit,
    as juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> run with one
    pushSample and one popSample per sample: for a delay of d samples, integer part i and
    fraction f, the output is x[n - i] + f * (x[n - i - 1] - x[n - i]) in single precision, over
    a ring of the same length (the capacity plus one, at least four), so that even the reads at
    the full capacity meet the same stored samples.

    It keeps its write position as a plain index, without the framework's two divisions per
    sample, and stores its ring twice over so that a run of samples reads contiguous memory and
    vectorises.
*/
class FractionalDelay
{
public:
    explicit FractionalDelay (int maximumDelayInSamples);

    /** Sets the capacity and empties the line (allocates; not on the audio thread). */
    void setMaximumDelayInSamples (int maximumDelayInSamples);
    int getMaximumDelayInSamples() const noexcept { return capacity; }

    /** Empties the line; the capacity and the delay stay. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** Limits the delay to [0, capacity] and splits it as the framework does. */
    void setDelay (float newDelayInSamples) noexcept;
    float getDelay() const noexcept { return delay; }

    /** Delays `numSamples` samples in place. */
    void process (float* samples, int numSamples) noexcept;

private:
    int capacity = 0;
    int ringLength = 4;
    std::vector<float> ring;
    int writePosition = 0;
    float delay = 0.0f;
    int delayInteger = 0;
    float delayFraction = 0.0f;

    JUCE_LEAK_DETECTOR (FractionalDelay)
};
