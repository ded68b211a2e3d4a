// The designer against fresh designs of the processor's design functions, along long walks of
// band values as the smoothing makes them: steps of exactly 10 Hz, 0.05 dB and 0.01 in Q, rests,
// jumps, values beyond the limits, at the usual rates and one low rate.

#include "BinauralTestSupport.h"
#include "EqualiserDesigner.h"

#include <gtest/gtest.h>

namespace
{
using Section = EqualiserDesigner::Section;

// Designs one band from nothing, as the reference for the designer. Band 0 is the low shelf, band
// 1 the high shelf, and the others are peaks; the shelves take no Q.
Section freshDesign (BrimsoltAudioProcessor& processor, int band, const BrimsoltAudioProcessor::FilterParameters& values, float rate)
{
    BrimsoltAudioProcessor::Filter filter (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));

    if (band == 0)
        processor.calculateLowShelf2FilterCoefficients (values.frequencyHz, values.gainDb, rate, &filter);
    else if (band == 1)
        processor.calculateHighShelf2FilterCoefficients (values.frequencyHz, values.gainDb, rate, &filter);
    else
        processor.calculatePeak2FilterCoefficients (values.frequencyHz, values.q, values.gainDb, rate, &filter);

    // The framework divides by a0 and does not store it, so five values remain and a1 is at index
    // 3.
    const auto* c = filter.coefficients->getRawCoefficients();
    return { c[0], c[1], c[2], c[3], c[4] };
}

// Comparing bytes is stricter than comparing values: 0.0f and -0.0f count as different, while
// identical NaNs count as equal.
bool sameBits (const Section& x, const Section& y)
{
    return std::memcmp (&x, &y, sizeof (Section)) == 0;
}

// Of 100 choices, 0 and 1 jump anywhere in the range, 2 to 14 rest, and the other 85 take one step
// up or down. Only jumps respect lowest and highest; steps may walk past them.
float moved (juce::Random& random, float value, float step, float lowest, float highest)
{
    const auto choice = random.nextInt (100);

    if (choice < 2)
        return lowest + random.nextFloat() * (highest - lowest);

    if (choice < 15)
        return value;

    return value + (random.nextBool() ? step : -step);
}
} // namespace

TEST (EqualiserDesigner, EqualsFreshDesignsAlongLongWalks)
{
    BrimsoltAudioProcessor processor;

    for (const auto rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        EqualiserDesigner designer;
        designer.prepare (rate);
        // The fixed seed is set anew for each rate, so all rates see the same walk and a failure
        // can be repeated.
        juce::Random random (23);
        BrimsoltAudioProcessor::BandArray left {}, right {};

        for (auto* bands : { &left, &right })
            for (size_t k = 0; k < 22; ++k)
                (*bands)[k] = { -6.0f + (float) k, 100.0f * (float) (k + 1), k < 2 ? 0.0f : 1.0f };

        int differing = 0, designs = 0;

        for (int step = 0; step < 3000; ++step)
        {
            for (auto* bands : { &left, &right })
            {
                for (auto& band : *bands)
                {
                    // The jump ranges go past the design limits on both sides, so clamped values
                    // and returns from them occur along the walk.
                    band.gainDb = moved (random, band.gainDb, 0.05f, -30.0f, 30.0f);
                    band.frequencyHz = moved (random, band.frequencyHz, 10.0f, 5.0f, 25000.0f);
                    band.q = moved (random, band.q, 0.010000001f, -1.0f, 12.0f);
                }
            }

            // The designer gets only the address of the first gain of each ear and reads the
            // remaining values from there, so the bands must stay contiguous.
            const auto numChanged = designer.design (&left[0].gainDb, &right[0].gainDb);
            designs += numChanged;

            for (int i = 0; i < numChanged; ++i)
            {
                const auto lane = designer.getChanged (i);
                // Lanes number the left ear's bands first: lane 27 is ear 1, band 5.
                const auto ear = lane / 22, band = lane % 22;
                const auto& values = (ear == 0 ? left : right)[(size_t) band];
                const auto expected = freshDesign (processor, band, values, rate);
                const auto ours = designer.getSection (ear, band);

                if (! sameBits (ours, expected))
                {
                    ++differing;
                    // A section that is not bit-identical must still be close. The tolerance for
                    // a1 grows with its size, since a1 can approach -2: there it is 3e-6.
                    EXPECT_NEAR (ours.a1, expected.a1, 1.0e-6f * (1.0f + std::abs (expected.a1)));
                    EXPECT_NEAR (ours.a2, expected.a2, 1.0e-6f);
                }
            }

            // Every band that is not reported keeps its section, which a fresh design repeats.
            if (step % 500 == 0)
            {
                for (int ear = 0; ear < 2; ++ear)
                    for (int band = 0; band < 22; ++band)
                        EXPECT_TRUE (sameBits (designer.getSection (ear, band), freshDesign (processor, band, (ear == 0 ? left : right)[(size_t) band], rate)))
                            << "ear " << ear << " band " << band << " after step " << step;
            }
        }

        // Guards against a walk that hardly moves: on average more than 30 of the 44 bands must be
        // redesigned per step.
        EXPECT_GT (designs, 3000 * 30);
        // This is an integer division. With at most 3000 * 44 = 132000 designs per rate, it allows
        // one differing section from 100000 designs on and none below that.
        EXPECT_LE (differing, designs / 100000) << "only rare roundings of the followed tangent differ";
    }
}

TEST (EqualiserDesigner, ReportsOnlyTheBandsThatMoved)
{
    EqualiserDesigner designer;
    designer.prepare (48000.0f);
    BrimsoltAudioProcessor::BandArray left {}, right {};
    left.fill ({ 3.0f, 1000.0f, 1.0f });
    right = left;

    EXPECT_EQ (designer.design (&left[0].gainDb, &right[0].gainDb), 44) << "the first design after a preparation is complete";
    // Unchanged values must cause no work at all.
    EXPECT_EQ (designer.design (&left[0].gainDb, &right[0].gainDb), 0);

    // The right ear is changed first, yet the report is expected in lane order, with the left
    // ear's band 0 ahead of lane 27.
    right[5].q = 1.5f;
    left[0].gainDb = 2.0f;
    ASSERT_EQ (designer.design (&left[0].gainDb, &right[0].gainDb), 2);
    EXPECT_EQ (designer.getChanged (0), 0);
    EXPECT_EQ (designer.getChanged (1), 22 + 5);

    // The band values stay as they were; only the rate changes, and each section depends on it.
    designer.prepare (96000.0f);
    EXPECT_EQ (designer.design (&left[0].gainDb, &right[0].gainDb), 44) << "a new rate designs everything again";
}
