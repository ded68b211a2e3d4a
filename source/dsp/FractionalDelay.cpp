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
    ringLength = juce::jmax (4, maximumDelayInSamples + 1);
    capacity = ringLength - 1;
    ring.assign ((size_t) ringLength, 0.0f);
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

// The sample written now is x[n]; x[n - i] sits i places back in the ring.
void FractionalDelay::process (float* samples, int numSamples) noexcept
{
    auto* data = ring.data();
    const auto length = ringLength;
    const auto fraction = delayFraction;
    auto write = writePosition;
    auto first = write - delayInteger;
    first += first < 0 ? length : 0;

    for (int i = 0; i < numSamples; ++i)
    {
        data[write] = samples[i];
        const auto second = first == 0 ? length - 1 : first - 1;
        const auto value1 = data[first];
        const auto value2 = data[second];
        samples[i] = value1 + fraction * (value2 - value1);

        write = write + 1 == length ? 0 : write + 1;
        first = first + 1 == length ? 0 : first + 1;
    }

    writePosition = write;
}
