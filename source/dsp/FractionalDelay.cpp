#include "FractionalDelay.h"

#include <algorithm>
#include <cmath>

FractionalDelay::FractionalDelay (int maximumDelayInSamples)
{
    setMaximumDelayInSamples (maximumDelayInSamples);
}

void FractionalDelay::setMaximumDelayInSamples (int maximumDelayInSamples)
{
    jassert (maximumDelayInSamples >= 0);
    // JUCE 8 keeps one more sample in the ring than JUCE 7, so that the longest delay still
    // interpolates between two stored samples; the line follows the framework it is built with.
   #if JUCE_MAJOR_VERSION >= 8
    constexpr int spareSamples = 2;
   #else
    constexpr int spareSamples = 1;
   #endif
    ringLength = juce::jmax (4, maximumDelayInSamples + spareSamples);
    capacity = ringLength - spareSamples;
    ring.assign (2 * (size_t) ringLength, 0.0f);
    writePosition = 0;
    setDelay (delay);
}

void FractionalDelay::prepare (const juce::dsp::ProcessSpec&)
{
    reset();
}

void FractionalDelay::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writePosition = 0;
}

void FractionalDelay::setDelay (float newDelayInSamples) noexcept
{
    delay = juce::jlimit (0.0f, (float) capacity, newDelayInSamples);
    delayInteger = (int) std::floor (delay);
    delayFraction = delay - (float) delayInteger;
}

// The ring is stored twice over, at i and at i + length, so that every read of a run of samples
// is contiguous: x[n - j] sits j places before the write position in either copy.
void FractionalDelay::process (float* samples, int numSamples) noexcept
{
    auto* data = ring.data();
    const auto length = ringLength;
    const auto fraction = delayFraction;

    for (int done = 0; done < numSamples;)
    {
        // A run never passes the end of the first copy, so its writes and reads stay in the
        // buffer, and it is short enough that its writes overwrite no sample its reads still need
        // (at the full capacity that is one sample, as in the framework's push-then-pop).
        const auto run = juce::jmin (numSamples - done, length - writePosition, juce::jmax (1, length - delayInteger - 1));
        auto* in = samples + done;

        std::copy (in, in + run, data + writePosition);
        std::copy (in, in + run, data + writePosition + length);

        // Reads start delayInteger (+ 1) places back; from the second copy they never go below 0.
        const auto* first = data + writePosition + length - delayInteger;
        const auto* second = first - 1;

        for (int i = 0; i < run; ++i)
            in[i] = first[i] + fraction * (second[i] - first[i]);

        writePosition += run;

        if (writePosition == length)
            writePosition = 0;

        done += run;
    }
}
