// Second-order designs of the equaliser bands (low shelf, high shelf, peak) and the crossover.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <complex>

using namespace binaural_test;

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;
using Set = std::array<float, 5>; // b0, b1, b2, a1, a2

enum class Shape
{
    lowShelf,
    highShelf,
    peak
};

// Used in failure messages only. The return after the switch covers values outside the
// enumeration, which the language permits.
const char* nameOf (Shape shape)
{
    switch (shape)
    {
        case Shape::lowShelf: return "low shelf";
        case Shape::highShelf: return "high shelf";
        case Shape::peak: return "peak";
    }

    return "";
}

// Filled by position in the tables below, with Q ahead of the gain. The shelves ignore Q, so their
// entries may hold any number there.
struct Band
{
    Shape shape;
    float frequency, q, gainDb;
};

// Each call uses a new processor, so no design can depend on an earlier one. The processor needs
// no preparation because the rate is passed in. The result is an array, which lets tests compare
// whole designs exactly with ==.
Set design (const Band& band, float sampleRate)
{
    BrimsoltAudioProcessor processor;
    BrimsoltAudioProcessor::Filter filter (new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));

    switch (band.shape)
    {
        case Shape::lowShelf: processor.calculateLowShelf2FilterCoefficients (band.frequency, band.gainDb, sampleRate, &filter); break;
        case Shape::highShelf: processor.calculateHighShelf2FilterCoefficients (band.frequency, band.gainDb, sampleRate, &filter); break;
        case Shape::peak: processor.calculatePeak2FilterCoefficients (band.frequency, band.q, band.gainDb, sampleRate, &filter); break;
    }

    // The size is checked because five values are copied next, whatever the count.
    EXPECT_EQ (filter.coefficients->coefficients.size(), 5);
    Set set;
    std::copy_n (filter.coefficients->getRawCoefficients(), 5, set.begin());
    return set;
}

// Evaluates the transfer function on the unit circle. Here z is the delay of one sample, exp(-2 pi
// i f / fs), so it multiplies the later coefficients directly. It is 1 at 0 Hz and -1 at half the
// rate. The leading 1.0 in the denominator is a0, which is not stored.
std::complex<double> responseOf (const Coefficients& c, double frequency, double sampleRate)
{
    const auto* raw = c.getRawCoefficients();
    const auto z = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    return ((double) raw[0] + (double) raw[1] * z + (double) raw[2] * z * z)
         / (1.0 + (double) raw[3] * z + (double) raw[4] * z * z);
}

double magnitudeOf (const Set& set, double frequency, double sampleRate)
{
    // Passing 1.0f as a0 leaves the five values unchanged when the framework normalises them.
    return std::abs (responseOf (Coefficients (set[0], set[1], set[2], 1.0f, set[3], set[4]), frequency, sampleRate));
}

// Decibels to an amplitude factor: 20 dB gives 10, and -20 dB gives 0.1.
double gainOf (float gainDb) { return std::pow (10.0, (double) gainDb / 20.0); }

constexpr Shape sShapes[] = { Shape::lowShelf, Shape::highShelf, Shape::peak };
} // namespace

//==============================================================================
TEST (FilterDesign, OutOfRangeInputsAreLimitedBeforeTheDesign)
{
    // The design of given must equal the design of same, which holds the value at the limit.
    struct Case
    {
        Band given, same;
    };

    std::vector<Case> cases;

    for (const auto shape : sShapes)
    {
        // The limits that these pairs pin down are -24 and 24 dB, and 20 and 20000 Hz. Each pair
        // changes one value only, so a failure points to one limit.
        cases.push_back ({ { shape, 1000.0f, 2.0f, -30.0f }, { shape, 1000.0f, 2.0f, -24.0f } });
        cases.push_back ({ { shape, 1000.0f, 2.0f, 30.0f }, { shape, 1000.0f, 2.0f, 24.0f } });
        cases.push_back ({ { shape, 25000.0f, 2.0f, 6.0f }, { shape, 20000.0f, 2.0f, 6.0f } });
        cases.push_back ({ { shape, 5.0f, 2.0f, 6.0f }, { shape, 20.0f, 2.0f, 6.0f } });
    }

    // Only the peak takes a Q. Negative values and zero go to the lower limit of 0.5 as well; zero
    // matters most, because the design divides by Q.
    for (const auto q : { 0.2f, -0.4f, 0.0f })
        cases.push_back ({ { Shape::peak, 1000.0f, q, 6.0f }, { Shape::peak, 1000.0f, 0.5f, 6.0f } });

    cases.push_back ({ { Shape::peak, 1000.0f, 12.0f, 6.0f }, { Shape::peak, 1000.0f, 10.0f, 6.0f } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (nameOf (c.given.shape)) + " f " + juce::String (c.given.frequency)
                      + " q " + juce::String (c.given.q) + " gain " + juce::String (c.given.gainDb));
        // Exact equality is right here: after limiting, both designs start from the same numbers.
        EXPECT_EQ (design (c.given, 48000.0f), design (c.same, 48000.0f));
    }

    // Inside the limits the inputs count.
    EXPECT_NE (design ({ Shape::peak, 1000.0f, 9.0f, 23.0f }, 48000.0f), design ({ Shape::peak, 1000.0f, 10.0f, 24.0f }, 48000.0f));
}

TEST (FilterDesign, ZeroDecibelsPassesTheSignalUnchanged)
{
    for (const auto shape : sShapes)
        for (const auto rate : { 44100.0f, 48000.0f, 96000.0f })
            for (const auto frequency : { 20.0f, 1000.0f, 15000.0f, 20000.0f })
            {
                // At 0 dB the gain factor is 1, so the numerator equals the denominator and the
                // two cancel at every frequency. After division by a0 this means b0 = 1, b1 = a1
                // and b2 = a2, whatever the frequency or Q.
                const auto set = design ({ shape, frequency, 3.0f, 0.0f }, rate);
                SCOPED_TRACE (juce::String (nameOf (shape)) + " at " + juce::String (frequency));
                EXPECT_EQ (set[0], 1.0f);
                EXPECT_EQ (set[1], set[3]);
                EXPECT_EQ (set[2], set[4]);
            }
}

TEST (FilterDesign, GainsAtZeroHalfRateAndCentre)
{
    constexpr double rate = 48000.0;

    const Band bands[] = {
        { Shape::lowShelf, 1000.0f, 0.0f, 12.0f },  { Shape::lowShelf, 3000.0f, 0.0f, -6.0f },
        { Shape::highShelf, 10000.0f, 0.0f, -20.0f }, { Shape::highShelf, 1500.0f, 0.0f, 6.0f },
        { Shape::peak, 1000.0f, 2.0f, 9.0f },       { Shape::peak, 5000.0f, 0.7f, -15.0f },
        { Shape::peak, 12000.0f, 8.0f, 3.0f },
    };

    for (const auto& band : bands)
    {
        SCOPED_TRACE (juce::String (nameOf (band.shape)) + " " + juce::String (band.frequency) + " Hz "
                      + juce::String (band.gainDb) + " dB");
        const auto set = design (band, (float) rate);
        const auto a = gainOf (band.gainDb);
        // The two ends of the spectrum show which side a shelf lifts: it must reach its full gain
        // on one side and leave the other at 1.
        const auto atZero = magnitudeOf (set, 0.0, rate);
        const auto atHalfRate = magnitudeOf (set, rate / 2.0, rate);

        switch (band.shape)
        {
            case Shape::lowShelf:
                // The tolerance is scaled by the gain, so a cut to 0.1 is held as tightly, in
                // proportion, as a boost to 4.
                EXPECT_NEAR (atZero, a, 1.0e-3 * a);
                EXPECT_NEAR (atHalfRate, 1.0, 1.0e-3);
                break;
            case Shape::highShelf:
                EXPECT_NEAR (atZero, 1.0, 1.0e-3);
                EXPECT_NEAR (atHalfRate, a, 1.0e-3 * a);
                break;
            case Shape::peak:
                EXPECT_NEAR (atZero, 1.0, 1.0e-3);
                EXPECT_NEAR (atHalfRate, 1.0, 1.0e-3);
                // Prewarping puts the centre exactly on the requested frequency, so the full gain
                // is expected there even at 12 kHz, where the bilinear transform bends the
                // frequency axis strongly.
                EXPECT_NEAR (magnitudeOf (set, band.frequency, rate), a, 1.0e-3 * a);
                break;
        }
    }
}

// The classic boost-form designs with prewarped K = tan(pi f / fs), worked out in double.
TEST (FilterDesign, CoefficientsFollowTheBilinearDesigns)
{
    const Band bands[] = {
        { Shape::lowShelf, 2160.0f, 0.0f, -6.83f }, { Shape::highShelf, 15510.0f, 0.0f, -20.88f },
        { Shape::peak, 158.0f, 0.57f, -2.75f },     { Shape::peak, 8000.0f, 4.0f, 12.0f },
    };

    for (const auto& band : bands)
    {
        const double fs = 48000.0, a = std::pow (10.0, band.gainDb / 20.0);
        // For the 8 kHz peak, k = tan(pi / 6) = 0.577 and k2 = 0.333.
        const double k = std::tan (juce::MathConstants<double>::pi * band.frequency / fs), k2 = k * k;
        // The middle term of a shelf's numerator uses sqrt(2 a) for both shelves, since one end
        // has gain a and the other 1.
        const double r2 = std::sqrt (2.0), s = std::sqrt (2.0 * a);
        std::array<double, 5> expected;

        if (band.shape == Shape::peak)
        {
            // The gain appears in the numerator only, for cuts as well as boosts, so the poles do
            // not depend on it. For the peak at 8 kHz with Q 4 and 12 dB, a = 3.98 and den = 1 +
            // 0.144 + 0.333 = 1.478, so b0 = (1 + 0.575 + 0.333) / 1.478 = 1.291.
            const double q = band.q, den = 1.0 + k / q + k2;
            expected = { (1.0 + a / q * k + k2) / den, 2.0 * (k2 - 1.0) / den, (1.0 - a / q * k + k2) / den,
                         2.0 * (k2 - 1.0) / den, (1.0 - k / q + k2) / den };
        }
        else
        {
            const double den = 1.0 + r2 * k + k2;
            // One formula serves both shelves: lowA is the gain at 0 Hz and highA the gain at half
            // the rate. At 0 Hz the numerator adds up to 4 lowA k2 and the denominator to 4 k2,
            // which leaves lowA.
            const double lowA = band.shape == Shape::lowShelf ? a : 1.0, highA = band.shape == Shape::lowShelf ? 1.0 : a;
            expected = { (highA + s * k + lowA * k2) / den, 2.0 * (lowA * k2 - highA) / den, (highA - s * k + lowA * k2) / den,
                         2.0 * (k2 - 1.0) / den, (1.0 - r2 * k + k2) / den };
        }

        const auto set = design (band, (float) fs);

        // The processor works in float, so small rounding differences are allowed: absolute up to
        // a magnitude of 1, relative above it.
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR (set[i], expected[i], 2.0e-6 * juce::jmax (1.0, std::abs (expected[i])))
                << nameOf (band.shape) << " coefficient " << i;
    }
}

// Poles of a second-order section lie inside the unit circle when |a2| < 1 and |a1| < 1 + a2.
TEST (FilterDesign, StaysStableAtLowSampleRates)
{
    // At these rates 20 kHz lies at or beyond half the rate, where tan(pi f / fs) has its pole or
    // changes sign. The design must therefore limit the frequency to 0.45 of the rate: at 8000 Hz,
    // to 3600 Hz. The value 0.3 lies below that limit and tests an ordinary design.
    for (const auto rate : { 8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 40000.0f })
        for (const auto shape : sShapes)
            for (const auto frequency : { 20000.0f, 0.5f * rate, 0.45f * rate, 0.3f * rate })
                for (const auto gain : { -24.0f, 12.0f })
                {
                    SCOPED_TRACE (juce::String (nameOf (shape)) + " " + juce::String (frequency) + " Hz at " + juce::String (rate));
                    const auto set = design ({ shape, frequency, 10.0f, gain }, rate);

                    // A value that is not finite ends the test here, before the stability
                    // conditions are checked on it.
                    for (const auto value : set)
                        ASSERT_TRUE (std::isfinite (value));

                    EXPECT_LT (std::abs (set[4]), 1.0f);
                    EXPECT_LT (std::abs (set[3]), 1.0f + set[4]);

                    if (frequency >= 0.45f * rate)
                    {
                        // All frequencies at or above the limit must give the very same design as
                        // the limit itself.
                        EXPECT_EQ (set, design ({ shape, 0.45f * rate, 10.0f, gain }, rate));
                    }
                }

    // From 44.1 kHz on, only the 20 kHz clamp applies.
    for (const auto shape : sShapes)
    {
        EXPECT_EQ (design ({ shape, 25000.0f, 2.0f, 6.0f }, 44100.0f), design ({ shape, 20000.0f, 2.0f, 6.0f }, 44100.0f));
        // At 44.1 kHz, 0.45 of the rate is 19845 Hz, below the 20 kHz limit. The designs must
        // differ, which shows that the rate-dependent limit no longer applies.
        EXPECT_NE (design ({ shape, 20000.0f, 2.0f, 6.0f }, 44100.0f), design ({ shape, 0.45f * 44100.0f, 2.0f, 6.0f }, 44100.0f));
    }
}

//==============================================================================
TEST (CrossoverDesign, CutoffIsOneKilohertzExceptAtVeryLowRates)
{
    // The comparison is exact, so the expected value has to follow the same arithmetic: 2.01
    // rounded to float first, then a division in double, then rounding to float. The result, 995
    // Hz, stays just below half the rate of 2000.
    EXPECT_EQ (BrimsoltAudioProcessor::crossoverCutoffFor (2000.0), (float) (2000.0 / (double) 2.01f));
    EXPECT_NEAR (BrimsoltAudioProcessor::crossoverCutoffFor (2000.0), 995.0f, 0.1f);
    EXPECT_EQ (BrimsoltAudioProcessor::crossoverCutoffFor (2009.0), (float) (2009.0 / (double) 2.01f));
    // The two rules meet here: 2010 / 2.01 is 1000, so from this rate on the cutoff is fixed.
    EXPECT_EQ (BrimsoltAudioProcessor::crossoverCutoffFor (2010.0), 1000.0f);
    EXPECT_EQ (BrimsoltAudioProcessor::crossoverCutoffFor (48000.0), 1000.0f);

    for (const auto rate : { 2000.0, 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        BrimsoltAudioProcessor processor;
        prepare (processor, rate, 256);

        const auto cutoff = BrimsoltAudioProcessor::crossoverCutoffFor (rate);
        // Without a Q argument the framework uses 1 / sqrt(2), the Butterworth value.
        const auto highPass = Coefficients::makeHighPass (rate, cutoff);
        const auto lowPass = Coefficients::makeLowPass (rate, cutoff);

        const auto state = stateOf (processor);

        // Both sections of both channels must hold the same high-pass; a single odd one would
        // spoil the split or make the channels differ.
        for (auto* filter : { &state.hpL1, &state.hpR1, &state.hpL2, &state.hpR2 })
            EXPECT_EQ (filter->coefficients->coefficients, highPass->coefficients);

        for (auto* filter : { &state.lpL1, &state.lpR1, &state.lpL2, &state.lpR2 })
            EXPECT_EQ (filter->coefficients->coefficients, lowPass->coefficients);
    }
}

// Two Butterworth sections per path make a Linkwitz-Riley split: the two paths sum to an all-pass.
TEST (CrossoverDesign, HighAndLowPathsSumFlat)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        BrimsoltAudioProcessor processor;
        prepare (processor, rate, 256);

        const auto state = stateOf (processor);

        // The steps are proportional, a little under a third of an octave, giving 31 frequencies
        // from 20 Hz to about 16 kHz.
        for (double frequency = 20.0; frequency < 20000.0; frequency *= 1.25)
        {
            // Sections in series multiply, so each path is the product of its two responses.
            const auto high = responseOf (*state.hpL1.coefficients, frequency, rate) * responseOf (*state.hpL2.coefficients, frequency, rate);
            const auto low = responseOf (*state.lpL1.coefficients, frequency, rate) * responseOf (*state.lpL2.coefficients, frequency, rate);
            // The complex values are added before taking the magnitude, because the phases decide
            // the result. At the cutoff each path has magnitude 0.5 and both have the same phase,
            // so they add up to 1.
            EXPECT_NEAR (std::abs (high + low), 1.0, 1.0e-4) << frequency << " Hz at " << rate;
        }
    }
}
