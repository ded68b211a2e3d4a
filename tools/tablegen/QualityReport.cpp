#include "QualityReport.h"

#include "Analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brimsolt::tables
{
namespace
{
    constexpr double sMicrosecondsPerSample = 1.0e6 / referenceRate;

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
        const auto x = (float) angleDeg * 0.5f;
        lo = (int) std::floor (x);
        hi = (int) std::ceil (x);
        if (hi > numEntries - 1)
            hi = 0;
        fraction = (double) (x - (float) lo);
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
    for (int az = -179; az <= 180; ++az)
        azimuths.push_back (az);
    return azimuths;
}

AzimuthResult compareAzimuth (const MeasuredSet& measured, const Renderer& render, double azimuthDeg)
{
    std::vector<double> ml, mr, rl, rr;
    measured.ears (azimuthDeg, ml, mr);
    render (azimuthDeg, rl, rr);

    const auto mlPower = analysisPower (ml), mrPower = analysisPower (mr);
    const auto rlPower = analysisPower (rl), rrPower = analysisPower (rr);

    AzimuthResult result;
    result.azimuthDeg = azimuthDeg;
    result.itdMeasuredUs = (onsetSamples (ml) - onsetSamples (mr)) * sMicrosecondsPerSample;
    result.itdRenderedUs = (onsetSamples (rl) - onsetSamples (rr)) * sMicrosecondsPerSample;
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        result.ildMeasuredDb[b] = interauralLevelDifferenceDb (mlPower, mrPower, referenceRate, ildBandsHz[b]);
        result.ildRenderedDb[b] = interauralLevelDifferenceDb (rlPower, rrPower, referenceRate, ildBandsHz[b]);
    }
    result.distortionLeftDb = spectralDistortionDb (rlPower, mlPower, referenceRate);
    result.distortionRightDb = spectralDistortionDb (rrPower, mrPower, referenceRate);
    return result;
}

std::vector<AzimuthResult> compareAll (const MeasuredSet& measured, const Renderer& render,
                                       const std::vector<double>& azimuths)
{
    std::vector<AzimuthResult> results;
    for (auto az : azimuths)
        results.push_back (compareAzimuth (measured, render, az));
    return results;
}

QualityFigures summarise (const std::vector<AzimuthResult>& results)
{
    std::vector<double> distortion, itdError;
    std::array<std::vector<double>, ildBandsHz.size()> ildError;
    for (const auto& r : results)
    {
        distortion.push_back (r.distortionLeftDb);
        distortion.push_back (r.distortionRightDb);
        itdError.push_back (std::abs (r.itdRenderedUs - r.itdMeasuredUs));
        for (size_t b = 0; b < ildBandsHz.size(); ++b)
            ildError[b].push_back (std::abs (r.ildRenderedDb[b] - r.ildMeasuredDb[b]));
    }

    QualityFigures figures;
    figures.distortionMeanDb = mean (distortion);
    figures.distortionP95Db = percentile (distortion, 0.95);
    figures.itdErrorMeanUs = mean (itdError);
    figures.itdErrorMaxUs = *std::max_element (itdError.begin(), itdError.end());
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        figures.ildErrorMeanDb[b] = mean (ildError[b]);
        figures.ildErrorWorstBandDb = std::max (figures.ildErrorWorstBandDb, figures.ildErrorMeanDb[b]);
    }
    return figures;
}

bool meetsGoals (const QualityFigures& f)
{
    return f.distortionMeanDb <= QualityGoals::distortionMeanDb && f.distortionP95Db <= QualityGoals::distortionP95Db
        && f.itdErrorMeanUs <= QualityGoals::itdErrorMeanUs && f.itdErrorMaxUs <= QualityGoals::itdErrorMaxUs
        && f.ildErrorWorstBandDb <= QualityGoals::ildErrorMeanDb;
}

std::string markdownTable (const QualityFigures& f)
{
    std::string text = "| figure | value | goal |\n|---|---|---|\n";
    const auto line = [&text] (const char* name, double value, const char* unit, double goal)
    {
        char buffer[200];
        std::snprintf (buffer, sizeof (buffer), "| %s | %.2f %s | at most %.1f %s |\n", name, value, unit, goal, unit);
        text += buffer;
    };
    line ("spectral distortion, mean", f.distortionMeanDb, "dB", QualityGoals::distortionMeanDb);
    line ("spectral distortion, 95th percentile", f.distortionP95Db, "dB", QualityGoals::distortionP95Db);
    line ("ITD error, mean", f.itdErrorMeanUs, "µs", QualityGoals::itdErrorMeanUs);
    line ("ITD error, maximum", f.itdErrorMaxUs, "µs", QualityGoals::itdErrorMaxUs);
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        char name[80];
        std::snprintf (name, sizeof (name), "ILD error, mean, octave band %g Hz", ildBandsHz[b]);
        line (name, f.ildErrorMeanDb[b], "dB", QualityGoals::ildErrorMeanDb);
    }
    return text;
}

Renderer modelRenderer (const AzimuthTables& tables, int length)
{
    return [tables, length] (double az, std::vector<double>& left, std::vector<double>& right)
    {
        const EarChain chain (referenceRate);
        const auto thetaLeft = az < 0.0 ? az + 360.0 : az;
        const auto thetaRight = az > 0.0 ? 360.0 - az : -az;
        const auto vl = interpolate (tables.volume, thetaLeft), vr = interpolate (tables.volume, thetaRight);
        const auto pl = vl >= vr ? vr / vl : 1.0, pr = vl >= vr ? 1.0 : vl / vr;
        const auto x = std::abs (vl - vr) / 10.6;
        const auto boost = x < 1.0 ? 1.0 + x : 1.5;

        const auto render = [&] (double theta, double relative)
        {
            const auto delay = std::clamp (interpolate (tables.latency, theta), 0.0, 128.0);
            auto ir = chain.impulseResponse (interpolateRow (tables, theta), length, delay);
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
