#pragma once

// Drives a side-by-side comparison of our filters with the framework's through a pattern of call
// lengths: new coefficients now and then, three rounds with a reset after each. The comparison
// object checks every call itself; a fatal failure ends the drive.

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <memory>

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
