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

// Rendered impulse responses of both ears for a source at an azimuth (positive to the right), at
// the rate that the comparison is told.
using Renderer = std::function<void (double azimuthDeg, std::vector<double>& left, std::vector<double>& right)>;

struct AzimuthResult
{
    double azimuthDeg = 0.0;
    double itdMeasuredUs = 0.0, itdRenderedUs = 0.0;          // left arrival minus right arrival
    double itdLowPassMeasuredUs = 0.0, itdLowPassRenderedUs = 0.0; // the same from low-passed onsets
    std::array<double, ildBandsHz.size()> ildMeasuredDb {}, ildRenderedDb {}; // left over right
    double distortionLeftDb = 0.0, distortionRightDb = 0.0;
};

struct QualityFigures
{
    double distortionMeanDb = 0.0, distortionP95Db = 0.0;     // over all ears and azimuths
    double itdErrorMeanUs = 0.0, itdErrorMaxUs = 0.0;
    double itdLowPassErrorMeanUs = 0.0, itdLowPassErrorMaxUs = 0.0;
    std::array<double, ildBandsHz.size()> ildErrorMeanDb {};  // per band, over azimuths
    double ildErrorWorstBandDb = 0.0;                          // the largest of the per-band means
};

// The goals the fitted tables must meet at every supported rate; both ITD figures share their goals.
struct QualityGoals
{
    static constexpr double distortionMeanDb = 1.0, distortionP95Db = 2.0;
    static constexpr double itdErrorMeanUs = 10.0, itdErrorMaxUs = 30.0;
    static constexpr double ildErrorMeanDb = 0.6;
};

// Every whole degree from -179 to 180: the even ones are table angles, the odd ones lie between entries.
std::vector<double> qualityAzimuths();

// Compares responses rendered at renderRate with the measured set (at its own rate): arrivals in
// time, magnitudes on the frequency axis.
AzimuthResult compareAzimuth (const MeasuredSet& measured, const Renderer& render, double renderRate, double azimuthDeg);
std::vector<AzimuthResult> compareAll (const MeasuredSet& measured, const Renderer& render, double renderRate,
                                       const std::vector<double>& azimuths);
QualityFigures summarise (const std::vector<AzimuthResult>& results);
bool meetsGoals (const QualityFigures& figures);

// The figures of one rate.
struct RateFigures
{
    double sampleRate = 0.0;
    QualityFigures figures;
};

// Markdown table of the figures, one line per rate, and a line of the goals.
std::string markdownTable (const std::vector<RateFigures>& figures);

// Renders the tables the way the processor does at a rate at its defaults (Latency, Volume, Filter
// and Mix 100 %) after every transition has settled, with the double-precision ear model.
Renderer modelRenderer (const AzimuthTables& tables, double sampleRate = referenceRate, int length = 4096);

} // namespace brimsolt::tables
