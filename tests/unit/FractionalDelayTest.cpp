// The delay line against the framework's linear delay line fed one push and one pop per sample:
// the same bits for delays from 0 to the full capacity, integer and fractional, changed between
// runs of every length, across the wrap of the ring.

#include "FractionalDelay.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (FractionalDelay, MatchesTheFrameworkDelayLineBitForBit)
{
    using Framework = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;

    for (const auto capacity : { 1, 3, 7, 128, 361 })
    {
        SCOPED_TRACE (capacity);
        FractionalDelay ours (capacity);
        Framework theirs (capacity);
        ours.prepare ({ 48000.0, 512, 1 });
        theirs.prepare ({ 48000.0, 512, 1 });
        ASSERT_EQ (ours.getMaximumDelayInSamples(), theirs.getMaximumDelayInSamples());

        juce::Random random (capacity);
        const auto largest = (float) theirs.getMaximumDelayInSamples();

        for (int call = 0; call < 400; ++call)
        {
            const auto choice = random.nextInt (5);
            const auto delay = choice == 0 ? largest : choice == 1 ? (float) random.nextInt ((int) largest + 1) : random.nextFloat() * largest;
            ours.setDelay (delay);
            theirs.setDelay (delay);
            ASSERT_EQ (ours.getDelay(), theirs.getDelay());

            const auto length = random.nextInt (600);
            std::vector<float> a ((size_t) length + 1), b;

            for (auto& x : a)
                x = random.nextFloat() * 2.0f - 1.0f;

            b = a;
            ours.process (a.data(), length);

            for (int i = 0; i < length; ++i)
            {
                theirs.pushSample (0, b[(size_t) i]);
                b[(size_t) i] = theirs.popSample (0);
            }

            ASSERT_EQ (std::memcmp (a.data(), b.data(), sizeof (float) * (size_t) length), 0)
                << "call " << call << ": " << length << " samples at a delay of " << delay;
        }

        ours.reset();
        std::vector<float> silence (64, 0.0f);
        ours.setDelay (largest);
        ours.process (silence.data(), 64);
        EXPECT_EQ (*std::max_element (silence.begin(), silence.end()), 0.0f) << "a reset empties the line";
    }
}
