#include "TableGenerator.h"

#include "Analysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace brimsolt::tables
{
namespace
{
    constexpr int sSpectrumSize = 8192;
    constexpr int sChainLength = 2048;
    constexpr int sDelayCorrections = 3;

    int wrap (int entry) { return (entry % numEntries + numEntries) % numEntries; }
} // namespace

TableGenerator::TableGenerator (const MeasuredSet& m, GeneratorSettings s)
    : measured (m), settings (s), chain (referenceRate)
{
}

Row TableGenerator::initialRow()
{
    Row row;
    row[0] = { 0.0, 1000.0, 0.0 };
    row[1] = { 0.0, 16000.0, 0.0 };
    for (int k = 2; k < numBands; ++k)
        row[(size_t) k] = { 0.0, 1000.0 * std::pow (18.0, (k - 2) / 19.0), 2.5 };
    return row;
}

void TableGenerator::measure()
{
    leftEars.clear();
    entryReports.assign (numEntries, {});
    for (int i = 0; i < numEntries; ++i)
    {
        leftEars.push_back (measured.leftEar (2.0 * i));
        const auto power = powerSpectrum (leftEars.back(), sSpectrumSize);
        entryReports[(size_t) i].levelDb = bandLevelDb (power, referenceRate, settings.levelLowHz, settings.levelHighHz);
        entryReports[(size_t) i].onsetSamples = onsetSamples (leftEars.back());
    }
}

FitTarget TableGenerator::targetFor (int entry, double delaySamples) const
{
    FitTarget target;
    target.frequencies = erbGrid (settings.fitLowHz, settings.fitHighHz, settings.pointsPerErb);
    const auto power = powerSpectrum (leftEars[(size_t) entry], sSpectrumSize);
    target.levelsDb = smoothedLevelsDb (power, referenceRate, target.frequencies, settings.targetSmoothing);
    // The delay line interpolates linearly between two samples, which lowers the highs by
    // |1 - f + f z^-1| for a fraction f; the equaliser makes up for it.
    const auto fraction = delaySamples - std::floor (delaySamples);
    for (size_t j = 0; j < target.levelsDb.size(); ++j)
    {
        const auto interpolation = 1.0 - fraction + fraction * zInverseAt (target.frequencies[j], referenceRate);
        target.levelsDb[j] -= entryReports[(size_t) entry].levelDb + 20.0 * std::log10 (std::abs (interpolation));
    }
    target.weights.assign (target.frequencies.size(), 1.0);
    return target;
}

std::vector<Row> TableGenerator::fitRows (const std::vector<float>& delayGuess, std::vector<Row> rows)
{
    std::vector<EqualiserFit> fits;
    for (int i = 0; i < numEntries; ++i)
        fits.emplace_back (chain, targetFor (i, delayGuess[(size_t) i]));

    const auto refinePasses = rows.empty() ? settings.refinePasses : settings.delayPasses;
    if (rows.empty())
    {
        rows.resize ((size_t) numEntries);
        FitSettings first { settings.firstIterations, settings.gainPenalty, 0.0 };
        rows[0] = fits[0].fit (initialRow(), {}, first);

        // Sweep once around the circle, each entry starting from its neighbour and held near it.
        FitSettings sweep { settings.sweepIterations, settings.gainPenalty, settings.sweepContinuity };
        for (int i = 1; i < numEntries; ++i)
            rows[(size_t) i] = fits[(size_t) i].fit (rows[(size_t) i - 1], { rows[(size_t) i - 1] }, sweep);
    }

    // Refine in place, pulling each entry toward the mean of both neighbours, which also closes
    // the circle between the last entry and the first.
    FitSettings refine { settings.refineIterations, settings.gainPenalty, settings.refineContinuity };
    // Passes alternate in direction so that no side of the circle is favoured.
    for (int pass = 0; pass < refinePasses; ++pass)
        for (int step = 0; step < numEntries; ++step)
        {
            const auto i = pass % 2 == 0 ? step : numEntries - 1 - step;
            rows[(size_t) i] = fits[(size_t) i].fit (rows[(size_t) i],
                                                     { rows[(size_t) wrap (i - 1)], rows[(size_t) wrap (i + 1)] }, refine);
        }

    for (int i = 0; i < numEntries; ++i)
        entryReports[(size_t) i].fitErrorDb = fits[(size_t) i].errorDb (rows[(size_t) i]);
    return rows;
}

std::vector<float> TableGenerator::levelFigures() const
{
    // The figure is the reciprocal of the measured level below the crossover, so the ratio of two
    // ears' figures is their level difference; one scale for all entries puts the quietest ear's
    // figure at largestFigure, which keeps the boost of the processing near its designed range.
    std::vector<double> reciprocal;
    for (const auto& report : entryReports)
        reciprocal.push_back (std::pow (10.0, -report.levelDb / 20.0));
    const auto scale = settings.largestFigure / *std::max_element (reciprocal.begin(), reciprocal.end());

    std::vector<float> figures;
    for (auto r : reciprocal)
        figures.push_back ((float) (r * scale));
    return figures;
}

std::vector<float> TableGenerator::delays (const std::vector<Row>& rows)
{
    // The rendered ear arrives at the table delay plus the onset of the chain's own response, so the
    // table holds the measured arrival minus the chain's onset, shifted so that the earliest is 0.
    // The linear interpolation of the delay line reshapes the response slightly; a few corrections
    // measured on the delayed chain response take it into account. Quantised to 1/32 sample.
    std::vector<std::vector<double>> responses;
    std::vector<double> raw;
    for (int i = 0; i < numEntries; ++i)
    {
        auto& report = entryReports[(size_t) i];
        responses.push_back (chain.impulseResponse (rows[(size_t) i], sChainLength));
        report.chainOnsetSamples = onsetSamples (responses.back());
        raw.push_back (report.onsetSamples - report.chainOnsetSamples);
    }
    const auto earliest = *std::min_element (raw.begin(), raw.end());

    std::vector<float> result;
    for (int i = 0; i < numEntries; ++i)
    {
        const auto wanted = entryReports[(size_t) i].onsetSamples - earliest;
        auto delay = raw[(size_t) i] - earliest;
        for (int correction = 0; correction < sDelayCorrections; ++correction)
        {
            const auto arrival = onsetSamples (applyLinearDelay (responses[(size_t) i], delay));
            delay = std::max (0.0, delay + wanted - arrival);
        }
        result.push_back ((float) (std::round (delay * 32.0) / 32.0));
    }
    return result;
}

AzimuthTables TableGenerator::generate (std::ostream* log)
{
    measure();

    // First without the delay line's interpolation, then again for the fractions of the delays found.
    auto rows = fitRows (std::vector<float> ((size_t) numEntries, 0.0f), {});
    rows = fitRows (delays (rows), rows);

    AzimuthTables tables;
    for (int i = 0; i < numEntries; ++i)
        tables.setRow (i, rows[(size_t) i]);
    tables.volume = levelFigures();
    tables.latency = delays (rows);

    if (log != nullptr)
        for (int i = 0; i < numEntries; ++i)
        {
            const auto& r = entryReports[(size_t) i];
            *log << "entry " << i << ": level " << std::fixed << std::setprecision (2) << r.levelDb
                 << " dB, onset " << std::setprecision (3) << r.onsetSamples << ", chain onset " << r.chainOnsetSamples
                 << ", delay " << tables.latency[(size_t) i] << ", figure " << tables.volume[(size_t) i]
                 << ", fit error " << r.fitErrorDb << " dB\n";
        }
    return tables;
}

} // namespace brimsolt::tables
