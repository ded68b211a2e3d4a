/*
 * Measures how closely rendered ear responses follow the measured ones and condenses the
 * differences into a few figures. compareAzimuth() takes both pairs of responses for one direction
 * and derives arrival times, level differences and spectral distortion; summarise() reduces a list
 * of such results to means and extremes, which meetsGoals() checks and markdownTable() prints.
 * modelRenderer() supplies a renderer that works from the tables alone, reading one set of
 * left-ear entries for both ears by mirroring the angle.
 */
#include "QualityReport.h"

#include "Analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brimsolt::tables
{
namespace
{
    constexpr double sMicroseconds = 1.0e6;

    // Sorts its own copy and interpolates between the two nearest ranks; values must not be empty.
    // With 720 values and fraction 0.95 the position is 683.05, so the result lies 5 % of the way
    // from values[683] to values[684].
    double percentile (std::vector<double> values, double fraction)
    {
        std::sort (values.begin(), values.end());
        const auto position = fraction * (double) (values.size() - 1);
        const auto lo = (size_t) std::floor (position);
        const auto hi = std::min (lo + 1, values.size() - 1);
        return values[lo] + (position - (double) lo) * (values[hi] - values[lo]);
    }

    double mean (const std::vector<double>& values)
    {
        double sum = 0.0;
        for (auto v : values)
            sum += v;
        return sum / (double) values.size();
    }

    // The processor's table lookup: entry lo and hi around angle / 2 and the fraction between them.
    void lookup (double angleDeg, int& lo, int& hi, double& fraction)
    {
        // Entries are two degrees apart: angle 7 gives x = 3.5, entries 3 and 4 and fraction 0.5.
        // On an even angle lo equals hi and the fraction is 0.
        const auto x = (float) angleDeg * 0.5f;
        lo = (int) std::floor (x);
        hi = (int) std::ceil (x);
        // Past the last entry the upper neighbour is entry 0, which closes the circle.
        if (hi > numEntries - 1)
            hi = 0;
        fraction = (double) (x - (float) lo);
        // An angle that rounds up to the full circle as a float would index past the end; it
        // counts as exactly entry 0.
        if (lo > numEntries - 1)
            lo = 0, fraction = 0.0;
    }

    double interpolate (const std::vector<float>& table, double angleDeg)
    {
        int lo = 0, hi = 0;
        double f = 0.0;
        lookup (angleDeg, lo, hi, f);
        return table[(size_t) lo] + f * (table[(size_t) hi] - table[(size_t) lo]);
    }

    // Blends band k of one entry with band k of the next, which makes sense only while a band
    // keeps its place from entry to entry. Frequencies blend linearly in Hz: halfway between 1000
    // and 2000 is 1500, not the 1414 of a logarithmic scale.
    Row interpolateRow (const AzimuthTables& tables, double angleDeg)
    {
        int lo = 0, hi = 0;
        double f = 0.0;
        lookup (angleDeg, lo, hi, f);
        auto row = tables.row (lo);
        const auto upper = tables.row (hi);
        for (size_t k = 0; k < row.size(); ++k)
        {
            row[k].gainDb += f * (upper[k].gainDb - row[k].gainDb);
            row[k].frequencyHz += f * (upper[k].frequencyHz - row[k].frequencyHz);
            row[k].q += f * (upper[k].q - row[k].q);
        }
        return row;
    }
} // namespace

std::vector<double> qualityAzimuths()
{
    std::vector<double> azimuths;
    // -180 is left out because it is the same direction as 180, so no azimuth counts twice.
    for (int az = -179; az <= 180; ++az)
        azimuths.push_back (az);
    return azimuths;
}

AzimuthResult compareAzimuth (const MeasuredSet& measured, const Renderer& render, double renderRate, double azimuthDeg)
{
    std::vector<double> ml, mr, rl, rr;
    measured.ears (azimuthDeg, ml, mr);
    render (azimuthDeg, rl, rr);
    const auto measuredRate = measured.sampleRate();

    const auto mlPower = analysisPower (ml), mrPower = analysisPower (mr);
    const auto rlPower = analysisPower (rl), rrPower = analysisPower (rr);

    AzimuthResult result;
    result.azimuthDeg = azimuthDeg;
    // Onsets are in samples of their own rate, so each difference is turned into microseconds
    // before the two are compared: 24 samples at 48 kHz are 500 µs. A positive value means that
    // the sound reaches the right ear first.
    result.itdMeasuredUs = (onsetSamples (ml) - onsetSamples (mr)) * sMicroseconds / measuredRate;
    result.itdRenderedUs = (onsetSamples (rl) - onsetSamples (rr)) * sMicroseconds / renderRate;
    result.itdLowPassMeasuredUs = (lowPassOnsetSamples (ml, measuredRate) - lowPassOnsetSamples (mr, measuredRate))
                                  * sMicroseconds / measuredRate;
    result.itdLowPassRenderedUs = (lowPassOnsetSamples (rl, renderRate) - lowPassOnsetSamples (rr, renderRate))
                                  * sMicroseconds / renderRate;
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        result.ildMeasuredDb[b] = interauralLevelDifferenceDb (mlPower, mrPower, measuredRate, ildBandsHz[b]);
        result.ildRenderedDb[b] = interauralLevelDifferenceDb (rlPower, rrPower, renderRate, ildBandsHz[b]);
    }
    // Each spectrum travels with its own rate, because the same bin stands for different
    // frequencies at different rates.
    result.distortionLeftDb = spectralDistortionDb (rlPower, renderRate, mlPower, measuredRate);
    result.distortionRightDb = spectralDistortionDb (rrPower, renderRate, mrPower, measuredRate);
    return result;
}

std::vector<AzimuthResult> compareAll (const MeasuredSet& measured, const Renderer& render, double renderRate,
                                       const std::vector<double>& azimuths)
{
    std::vector<AzimuthResult> results;
    for (auto az : azimuths)
        results.push_back (compareAzimuth (measured, render, renderRate, az));
    return results;
}

// Needs at least one result, as the means divide by the count and the maxima are dereferenced.
// Errors are taken as absolute values, so that opposite signs on the two sides of the head cannot
// cancel.
QualityFigures summarise (const std::vector<AzimuthResult>& results)
{
    std::vector<double> distortion, itdError, itdLowPassError;
    std::array<std::vector<double>, ildBandsHz.size()> ildError;
    for (const auto& r : results)
    {
        // Both ears go into one pool, so 360 azimuths give 720 values for the mean and the
        // percentile.
        distortion.push_back (r.distortionLeftDb);
        distortion.push_back (r.distortionRightDb);
        itdError.push_back (std::abs (r.itdRenderedUs - r.itdMeasuredUs));
        itdLowPassError.push_back (std::abs (r.itdLowPassRenderedUs - r.itdLowPassMeasuredUs));
        for (size_t b = 0; b < ildBandsHz.size(); ++b)
            ildError[b].push_back (std::abs (r.ildRenderedDb[b] - r.ildMeasuredDb[b]));
    }

    QualityFigures figures;
    figures.distortionMeanDb = mean (distortion);
    figures.distortionP95Db = percentile (distortion, 0.95);
    figures.itdErrorMeanUs = mean (itdError);
    figures.itdErrorMaxUs = *std::max_element (itdError.begin(), itdError.end());
    figures.itdLowPassErrorMeanUs = mean (itdLowPassError);
    figures.itdLowPassErrorMaxUs = *std::max_element (itdLowPassError.begin(), itdLowPassError.end());
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        figures.ildErrorMeanDb[b] = mean (ildError[b]);
        figures.ildErrorWorstBandDb = std::max (figures.ildErrorWorstBandDb, figures.ildErrorMeanDb[b]);
    }
    return figures;
}

bool meetsGoals (const QualityFigures& f)
{
    // Checking the worst band's mean is enough for the level differences, since no other band's
    // mean is larger.
    return f.distortionMeanDb <= QualityGoals::distortionMeanDb && f.distortionP95Db <= QualityGoals::distortionP95Db
        && f.itdErrorMeanUs <= QualityGoals::itdErrorMeanUs && f.itdErrorMaxUs <= QualityGoals::itdErrorMaxUs
        && f.itdLowPassErrorMeanUs <= QualityGoals::itdErrorMeanUs && f.itdLowPassErrorMaxUs <= QualityGoals::itdErrorMaxUs
        && f.ildErrorWorstBandDb <= QualityGoals::ildErrorMeanDb;
}

std::string markdownTable (const std::vector<RateFigures>& rates)
{
    std::string text = "| rate | spectral distortion mean / p95 | ITD error mean / max, -20 dB onset "
                       "| ITD error mean / max, 3 kHz low-pass, -30 dB onset "
                       "| ILD error 0.5 / 1 / 2 / 4 / 8 kHz |\n|---|---|---|---|---|\n";
    char buffer[400];
    for (const auto& rate : rates)
    {
        // The five level columns are written out by index and by name in the heading, so a change
        // to ildBandsHz has to be followed here.
        const auto& f = rate.figures;
        std::snprintf (buffer, sizeof (buffer),
                       "| %g kHz | %.2f / %.2f dB | %.1f / %.1f µs | %.1f / %.1f µs | %.2f / %.2f / %.2f / %.2f / %.2f dB |\n",
                       rate.sampleRate / 1000.0, f.distortionMeanDb, f.distortionP95Db, f.itdErrorMeanUs, f.itdErrorMaxUs,
                       f.itdLowPassErrorMeanUs, f.itdLowPassErrorMaxUs, f.ildErrorMeanDb[0], f.ildErrorMeanDb[1],
                       f.ildErrorMeanDb[2], f.ildErrorMeanDb[3], f.ildErrorMeanDb[4]);
        text += buffer;
    }
    std::snprintf (buffer, sizeof (buffer), "| goal | at most %.1f / %.1f dB | at most %g / %g µs | at most %g / %g µs | at most %.1f dB each |\n",
                   QualityGoals::distortionMeanDb, QualityGoals::distortionP95Db, QualityGoals::itdErrorMeanUs,
                   QualityGoals::itdErrorMaxUs, QualityGoals::itdErrorMeanUs, QualityGoals::itdErrorMaxUs,
                   QualityGoals::ildErrorMeanDb);
    return text + buffer;
}

Renderer modelRenderer (const AzimuthTables& tables, double sampleRate, int length)
{
    // The tables are captured by value, so the returned function does not depend on the caller's
    // object staying alive.
    return [tables, sampleRate, length] (double az, std::vector<double>& left, std::vector<double>& right)
    {
        const EarChain chain (sampleRate);
        // A source at 30 reads the left ear at 30 and the right ear at 330; at -30 the two swap.
        const auto thetaLeft = az < 0.0 ? az + 360.0 : az;
        const auto thetaRight = az > 0.0 ? 360.0 - az : -az;
        const auto vl = interpolate (tables.volume, thetaLeft), vr = interpolate (tables.volume, thetaRight);
        // The ear with the larger figure is turned down by the ratio of the figures and the other
        // stays at 1. Figures of 4 and 2 for left and right give 0.5 and 1.
        const auto pl = vl >= vr ? vr / vl : 1.0, pr = vl >= vr ? 1.0 : vl / vr;
        // Figures of 4 and 2 give x = 0.189 and a boost of 1.189, hence gains of about 0.594 and
        // 1.189.
        const auto x = std::abs (vl - vr) / 10.6;
        const auto boost = x < 1.0 ? 1.0 + x : 1.5;

        const auto render = [&] (double theta, double relative)
        {
            const auto delay = std::max (0.0, delayAtRate (interpolate (tables.latency, theta), sampleRate));
            auto ir = chain.impulseResponse (interpolateRow (tables, theta), length, delay);
            // The cap bounds each ear separately. Once the figures differ by more than 5.3, the
            // ear with relative gain 1 stays at 1.5, and the ratio between the ears no longer has
            // to equal that of the figures.
            const auto gain = std::min (relative * boost, 1.5);
            for (auto& v : ir)
                v *= gain;
            return ir;
        };
        left = render (thetaLeft, pl);
        right = render (thetaRight, pr);
    };
}

} // namespace brimsolt::tables
