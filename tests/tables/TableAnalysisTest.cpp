// The measurement, analysis and ear model that the generator and the quality report rest on.

#include "Analysis.h"
#include "EarModel.h"
#include "ExactlyEqual.h"
#include "MeasuredSet.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brimsolt::tables;

// A band-limited click (Hann-windowed sinc below 16 kHz) centred at a fractional sample position.
std::vector<double> clickAt (double position, double scale = 1.0)
{
    std::vector<double> x (512, 0.0);
    const double pi = 3.14159265358979323846, cutoff = 16000.0 / referenceRate;
    for (size_t n = 0; n < x.size(); ++n)
    {
        const auto t = (double) n - position;
        if (std::abs (t) > 16.0)
            continue;
        const auto sinc = exactlyEqual (t, 0.0) ? 1.0 : std::sin (pi * 2.0 * cutoff * t) / (pi * 2.0 * cutoff * t);
        x[n] = scale * sinc * (0.5 + 0.5 * std::cos (pi * t / 16.0));
    }
    return x;
}
} // namespace

TEST (TableAnalysis, OnsetFollowsFractionalDelays)
{
    const auto reference = onsetSamples (clickAt (100.0));
    for (const double shift : { 0.25, 0.5, 0.75, 1.0, 7.125, 30.5 })
        EXPECT_NEAR (onsetSamples (clickAt (100.0 + shift)) - reference, shift, 0.02) << shift;
    EXPECT_NEAR (onsetSamples (clickAt (100.0, 0.01)), reference, 1.0e-9) << "the threshold is relative to the peak";
}

TEST (TableAnalysis, LowPassOnsetFollowsFractionalDelays)
{
    const auto reference = lowPassOnsetSamples (clickAt (100.0), referenceRate);
    for (const double shift : { 0.25, 0.5, 1.0, 7.125, 30.5 })
        EXPECT_NEAR (lowPassOnsetSamples (clickAt (100.0 + shift), referenceRate) - reference, shift, 0.02) << shift;
    EXPECT_NEAR (lowPassOnsetSamples (clickAt (100.0, 0.01), referenceRate), reference, 1.0e-6) << "the threshold is relative to the peak";
}

// A burst near half the rate before a low-frequency arrival: the broadband onset sees the burst,
// the low-passed one the later low-frequency arrival.
TEST (TableAnalysis, LowPassOnsetIgnoresAnEarlyHighFrequencyBurst)
{
    std::vector<double> response (512, 0.0);
    const double pi = 3.14159265358979323846;
    for (size_t n = 96; n < 104; ++n)
        response[n] = 0.5 * (n % 2 == 0 ? 1.0 : -1.0) * std::sin (pi * (double) (n - 95) / 9.0);
    for (size_t n = 120; n < 220; ++n)
        response[n] += std::sin (pi * (double) (n - 120) / 100.0) * std::sin (2.0 * pi * 500.0 * (double) (n - 120) / referenceRate);
    EXPECT_LT (onsetSamples (response), 100.0);
    EXPECT_GT (lowPassOnsetSamples (response, referenceRate), 110.0);
}

TEST (TableAnalysis, SpectralDistortionIgnoresLevelAndSeesShape)
{
    const auto click = analysisPower (clickAt (50.0));
    EXPECT_NEAR (spectralDistortionDb (click, click, referenceRate), 0.0, 1.0e-9);
    EXPECT_NEAR (spectralDistortionDb (analysisPower (clickAt (50.0, 3.0)), click, referenceRate), 0.0, 1.0e-9);

    // A one-sample average (a zero at half the sample rate) tilts the highs: clearly distorted.
    auto smeared = clickAt (50.0);
    const auto later = clickAt (51.0);
    for (size_t n = 0; n < smeared.size(); ++n)
        smeared[n] = 0.5 * (smeared[n] + later[n]);
    EXPECT_GT (spectralDistortionDb (analysisPower (smeared), click, referenceRate), 1.0);
}

TEST (TableAnalysis, LevelDifferenceIsLeftOverRightPerOctaveBand)
{
    const auto right = analysisPower (clickAt (40.0));
    const auto left = analysisPower (clickAt (43.0, 2.0));
    for (const double band : { 500.0, 1000.0, 2000.0, 4000.0, 8000.0 })
        EXPECT_NEAR (interauralLevelDifferenceDb (left, right, referenceRate, band), 20.0 * std::log10 (2.0), 0.01) << band;
}

TEST (TableAnalysis, MeasuredSetFollowsTheTableAngleConvention)
{
    const MeasuredSet measured (MeasuredSet::defaultPath());
    std::vector<double> left, right;
    measured.ears (90.0, left, right); // source on the right
    EXPECT_GT (onsetSamples (left), onsetSamples (right) + 20.0);
    EXPECT_LT (bandLevelDb (analysisPower (left), referenceRate, 2000.0, 8000.0),
               bandLevelDb (analysisPower (right), referenceRate, 2000.0, 8000.0) - 10.0);

    // The table's left ear at 270 degrees is the near ear of a source on the left.
    const auto near = measured.leftEar (270.0);
    EXPECT_NEAR (onsetSamples (near), onsetSamples (right), 1.0e-9);
}

TEST (TableAnalysis, MissingMeasuredSetIsReported)
{
    EXPECT_THROW (MeasuredSet ("/nonexistent/none.sofa"), std::runtime_error);
}

// The generator's double-precision designs agree with the processor's at every supported rate.
TEST (TableAnalysis, ModelDesignsMatchTheProcessor)
{
    struct Case { int band; double gainDb, frequencyHz, q; };
    const Case cases[] = {
        { 0, -7.0, 2100.0, 0.0 }, { 0, 30.0, 5.0, 0.0 },          // low shelf, the second clamped
        { 1, -22.5, 15000.0, 0.0 }, { 1, 6.0, 25000.0, 0.0 },     // high shelf
        { 2, 9.5, 7300.0, 4.2 }, { 5, -30.0, 900.0, 0.2 }, { 21, 3.0, 18000.0, 12.0 }, // peaks
    };

    BrimsoltAudioProcessor processor;
    for (const auto rate : supportedRates)
        for (const auto& c : cases)
        {
            BrimsoltAudioProcessor::Filter filter;
            if (c.band == 0)
                processor.calculateLowShelf2FilterCoefficients ((float) c.frequencyHz, (float) c.gainDb, (float) rate, &filter);
            else if (c.band == 1)
                processor.calculateHighShelf2FilterCoefficients ((float) c.frequencyHz, (float) c.gainDb, (float) rate, &filter);
            else
                processor.calculatePeak2FilterCoefficients ((float) c.frequencyHz, (float) c.q, (float) c.gainDb, (float) rate, &filter);
            ASSERT_NE (filter.coefficients, nullptr);
            const auto* actual = filter.coefficients->getRawCoefficients();

            const auto model = designBand (c.band, { c.gainDb, c.frequencyHz, c.q }, rate);
            const double expected[] = { model.b0, model.b1, model.b2, model.a1, model.a2 };
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR (actual[i], expected[i], 2.0e-5 * std::max (1.0, std::abs (expected[i])))
                    << "band " << c.band << " coefficient " << i << " at " << rate << " Hz";
        }
}

// The processor scales the delay table from samples at 48 kHz to its own rate in single precision.
TEST (TableAnalysis, DelaysScaleWithTheRate)
{
    for (const auto rate : supportedRates)
        EXPECT_NEAR (delayAtRate (29.40625, rate), 29.40625 * rate / referenceRate, 1.0e-5 * rate / referenceRate) << rate;
    EXPECT_EQ (delayAtRate (7.125, referenceRate), 7.125);
}
