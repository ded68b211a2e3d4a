// The followed tangent against a fresh one along long walks of the smoothing: steps of exactly
// one frequency step up and down, runs at rest and jumps, at the usual rates.

#include "PrewarpTangent.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (PrewarpTangent, FollowsAFreshTangentAlongLongWalks)
{
    constexpr float step = 10.0f;

    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        PrewarpTangent tangent;
        const auto stepTangent = PrewarpTangent::stepTangentFor (step, rate);
        juce::Random random (17);
        auto frequency = 1000.0f;
        int differing = 0, renewedOrJumped = 0;
        constexpr int steps = 200000;

        for (int i = 0; i < steps; ++i)
        {
            const auto choice = random.nextInt (100);

            if (choice < 2)
            {
                frequency = 20.0f + random.nextFloat() * 19980.0f;
                ++renewedOrJumped;
            }
            else if (choice < 10)
            {
                // at rest
            }
            else
            {
                const auto up = frequency < 20.0f + step || (frequency <= 20000.0f - step && random.nextBool());
                frequency = up ? frequency + step : frequency - step;
            }

            const auto ours = tangent.moveTo (frequency, rate, step, stepTangent);
            const auto fresh = (float) std::tan (juce::MathConstants<double>::pi * (double) frequency / (double) rate);

            ASSERT_LE (std::abs (ours - fresh), std::nextafter (fresh, 2.0f * fresh) - fresh) << "at " << frequency << " Hz";
            differing += ours != fresh ? 1 : 0;
        }

        EXPECT_GT (renewedOrJumped, 0);
        EXPECT_LT (differing, steps / 10000) << "at most rare rounding cases differ";
    }
}

TEST (PrewarpTangent, AnInvalidatedBandStartsAfresh)
{
    PrewarpTangent tangent;
    const auto stepTangent = PrewarpTangent::stepTangentFor (10.0f, 48000.0f);
    tangent.moveTo (1000.0f, 48000.0f, 10.0f, stepTangent);
    tangent.invalidate();

    // A different rate after the invalidation: the addition formula would carry the old rate.
    EXPECT_EQ (tangent.moveTo (1010.0f, 96000.0f, 10.0f, PrewarpTangent::stepTangentFor (10.0f, 96000.0f)),
               (float) std::tan (juce::MathConstants<double>::pi * 1010.0 / 96000.0));
}
