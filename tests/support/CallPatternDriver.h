#pragma once

// The test signal and the drive of the side-by-side comparisons of our filters with the
// framework's: a pattern of call lengths, new coefficients now and then, three rounds with a reset
// after each. The comparison object checks every call itself; a fatal failure ends the drive.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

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
