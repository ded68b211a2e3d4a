#pragma once

// The test signal and the drive of the side-by-side comparisons of our filters with the
// framework's: a pattern of call lengths, new coefficients now and then, three rounds with a reset
// after each. The comparison object checks every call itself; a fatal failure ends the drive.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

// Noise in runs of one level each: ordinary, near the snap threshold, denormal or silent, so that
// calls end with states on either side of the snap threshold.
inline void fillSignal (juce::Random& random, float* samples, int numSamples)
{
    static constexpr float levels[] = { 1.0f, 1.0e-8f, 3.0e-9f, 1.0e-38f, 1.0e-42f, 0.0f };
    auto level = 1.0f;

    for (int i = 0, runLeft = 0; i < numSamples; ++i, --runLeft)
    {
        if (runLeft <= 0)
        {
            level = levels[random.nextInt ((int) std::size (levels))];
            runLeft = 1 + random.nextInt (300);
        }

        samples[i] = (random.nextFloat() * 2.0f - 1.0f) * level;
    }
}

// A second-order section with random zeros and gain and random poles, well inside the unit circle
// or within 1e-4 of it.
inline juce::dsp::IIR::Coefficients<float>::Ptr randomTestSection (juce::Random& random, bool nearlyUnstable)
{
    const auto radius = nearlyUnstable ? 1.0f - 1.0e-4f * random.nextFloat() : 0.2f + 0.75f * random.nextFloat();
    const auto angle = juce::MathConstants<float>::pi * random.nextFloat();
    const auto zero = 1.5f * random.nextFloat();
    const auto zeroAngle = juce::MathConstants<float>::pi * random.nextFloat();
    const auto gain = 0.1f + 2.0f * random.nextFloat();

    return new juce::dsp::IIR::Coefficients<float> (gain, -2.0f * gain * zero * std::cos (zeroAngle), gain * zero * zero,
                                                    1.0f, -2.0f * radius * std::cos (angle), radius * radius);
}

template <typename MakeSides, typename CallLengths>
void driveCallPattern (MakeSides&& makeSides, const CallLengths& callLengths, bool flushDenormals)
{
    std::unique_ptr<juce::ScopedNoDenormals> flush;

    if (flushDenormals)
        flush = std::make_unique<juce::ScopedNoDenormals>();

    juce::Random random (0x5eed);
    auto sides = makeSides();
    sides->newCoefficients (random);

    for (int round = 0; round < 3; ++round)
    {
        for (auto length : callLengths)
        {
            sides->call (random, length);

            if (::testing::Test::HasFatalFailure())
                return;

            if (random.nextInt (4) == 0)
                sides->newCoefficients (random);
        }

        sides->reset();
    }
}
