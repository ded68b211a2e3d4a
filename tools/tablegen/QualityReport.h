#pragma once

#include "AzimuthTables.h"
#include "MeasuredSet.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace brimsolt::tables
{
// Octave bands of the interaural level comparison.
constexpr std::array<double, 5> ildBandsHz { 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

// Rendered impulse responses of both ears for a source at an azimuth (positive to the right).
using Renderer = std::function<void (double azimuthDeg, std::vector<double>& left, std::vector<double>& right)>;

struct AzimuthResult
{
    double azimuthDeg = 0.0;
    double itdMeasuredUs = 0.0, itdRenderedUs = 0.0;          // left arrival minus right arrival
    std::array<double, ildBandsHz.size()> ildMeasuredDb {}, ildRenderedDb {}; // left over right
    double distortionLeftDb = 0.0, distortionRightDb = 0.0;
};

struct QualityFigures
{
    double distortionMeanDb = 0.0, distortionP95Db = 0.0;     // over all ears and azimuths
    double itdErrorMeanUs = 0.0, itdErrorMaxUs = 0.0;
    std::array<double, ildBandsHz.size()> ildErrorMeanDb {};  // per band, over azimuths
    double ildErrorWorstBandDb = 0.0;                          // the largest of the per-band means
};

// The goals the fitted tables must meet.
struct QualityGoals
{
    static constexpr double distortionMeanDb = 1.5, distortionP95Db = 3.0;
    static constexpr double itdErrorMeanUs = 15.0, itdErrorMaxUs = 40.0;
    static constexpr double ildErrorMeanDb = 1.0;
};

// Every whole degree from -179 to 180: the even ones are table angles, the odd ones lie between entries.
std::vector<double> qualityAzimuths();

AzimuthResult compareAzimuth (const MeasuredSet& measured, const Renderer& render, double azimuthDeg);
std::vector<AzimuthResult> compareAll (const MeasuredSet& measured, const Renderer& render,
                                       const std::vector<double>& azimuths);
QualityFigures summarise (const std::vector<AzimuthResult>& results);
bool meetsGoals (const QualityFigures& figures);

// Markdown table of the figures against their goals.
std::string markdownTable (const QualityFigures& figures);

// Renders the tables the way the processor does at its defaults (Latency, Volume, Filter and
// Mix 100 %) after every transition has settled, with the double-precision ear model.
Renderer modelRenderer (const AzimuthTables& tables, int length = 4096);

} // namespace brimsolt::tables
