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
    : measured (m), settings (s), pool (std::make_unique<WorkerPool> (s.threads))
{
    for (auto rate : settings.rates)
        chains.emplace_back (rate);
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

FitTarget TableGenerator::targetFor (int entry, double delaySamples, double sampleRate) const
{
    FitTarget target;
    const auto top = std::min (settings.fitHighHz, settings.highestFitFraction * sampleRate);
    target.frequencies = erbGrid (settings.fitLowHz, top, settings.pointsPerErb);
    const auto power = powerSpectrum (leftEars[(size_t) entry], sSpectrumSize);
    target.levelsDb = smoothedLevelsDb (power, referenceRate, target.frequencies, settings.targetSmoothing);
    target.weights.assign (target.frequencies.size(), 1.0);

    // Only rates that reach well above the measured band (88.2 kHz and up) get the held band.
    const auto stopTop = std::min (settings.stopBandHighHz, settings.highestFitFraction * sampleRate);
    if (stopTop > top * 1.1)
    {
        const auto topLevel = target.levelsDb.back();
        const auto stop = erbGrid (top, stopTop, settings.stopBandPointsPerErb);
        for (size_t j = 1; j < stop.size(); ++j)
        {
            target.frequencies.push_back (stop[j]);
            target.levelsDb.push_back (topLevel);
            target.weights.push_back (settings.stopBandWeight);
        }
    }
    // The delay line interpolates linearly between two samples, which lowers the highs by
    // |1 - f + f z^-1| for a fraction f; the equaliser makes up for it.
    const auto delay = delayAtRate (delaySamples, sampleRate);
    const auto fraction = delay - std::floor (delay);
    for (size_t j = 0; j < target.levelsDb.size(); ++j)
    {
        const auto interpolation = 1.0 - fraction + fraction * zInverseAt (target.frequencies[j], sampleRate);
        target.levelsDb[j] -= entryReports[(size_t) entry].levelDb + 20.0 * std::log10 (std::abs (interpolation));
    }
    for (auto& w : target.weights)
        w *= std::sqrt (rateWeight (sampleRate));
    return target;
}

// A rate's share of the cost, the shares adding up to 1, so that the penalties weigh against the
// spectral match as in a fit at one rate.
double TableGenerator::rateWeight (double sampleRate) const
{
    const auto weightOf = [this] (size_t r) { return r < settings.rateWeights.size() ? settings.rateWeights[r] : 1.0; };
    double total = 0.0, own = 0.0;
    for (size_t r = 0; r < settings.rates.size(); ++r)
    {
        total += weightOf (r);
        if (settings.rates[r] == sampleRate)
            own = weightOf (r);
    }
    return own / total;
}

std::vector<std::unique_ptr<EqualiserFit>> TableGenerator::makeFits (const std::vector<float>& delays, WorkerPool* partPool)
{
    std::vector<std::unique_ptr<EqualiserFit>> fits ((size_t) numEntries);
    pool->run (numEntries, [&] (int i)
    {
        std::vector<EqualiserFit::Part> parts;
        for (const auto& chain : chains)
            parts.push_back ({ &chain, targetFor (i, delays[(size_t) i], chain.sampleRate()) });
        fits[(size_t) i] = std::make_unique<EqualiserFit> (std::move (parts), partPool);
    });
    return fits;
}

std::vector<Row> TableGenerator::fitRows (const std::vector<float>& delayGuess, std::vector<Row> rows)
{
    const auto refinePasses = rows.empty() ? settings.refinePasses : settings.delayPasses;
    if (rows.empty())
    {
        // The first entry from scratch, then one sweep around the circle, each entry starting from
        // its neighbour and held near it, so that every band keeps its place from entry to entry.
        // The sweep goes one entry after the other, so its fits share out their rates instead.
        const auto sweepFits = makeFits (delayGuess, pool.get());
        rows.resize ((size_t) numEntries);
        FitSettings first { settings.firstIterations, settings.gainPenalty, 0.0 };
        rows[0] = sweepFits[0]->fit (initialRow(), {}, first);

        FitSettings sweep { settings.sweepIterations, settings.gainPenalty, settings.sweepContinuity };
        for (int i = 1; i < numEntries; ++i)
            rows[(size_t) i] = sweepFits[(size_t) i]->fit (rows[(size_t) i - 1], { rows[(size_t) i - 1] }, sweep);
    }

    // Refine at every rate, pulling each entry toward the mean of both neighbours, which also closes
    // the circle between the last entry and the first. The even entries are refined side by side
    // between the odd ones, then the odd ones between the even ones, so that no entry's neighbours
    // change while it is fitted and no side of the circle is favoured.
    const auto fits = makeFits (delayGuess, nullptr);
    FitSettings refine { settings.refineIterations, settings.gainPenalty, settings.refineContinuity };
    for (int pass = 0; pass < refinePasses; ++pass)
        for (int parity = 0; parity < 2; ++parity)
            pool->run (numEntries / 2, [&] (int half)
            {
                const auto i = 2 * half + parity;
                rows[(size_t) i] = fits[(size_t) i]->fit (rows[(size_t) i],
                                                          { rows[(size_t) wrap (i - 1)], rows[(size_t) wrap (i + 1)] }, refine);
            });

    pool->run (numEntries, [&] (int i) { entryReports[(size_t) i].fitErrorDb = fits[(size_t) i]->errorDb (rows[(size_t) i]); });
    return rows;
}

double TableGenerator::levelOffsetDb (int entry, const Row& row, double delaySamples) const
{
    // Mean power of the analysis bins of each octave band, rendered (chain and delay line at every
    // rate) against measured relative to the entry's level.
    const auto measuredPower = powerSpectrum (leftEars[(size_t) entry], sSpectrumSize);
    double sum = 0.0;
    int terms = 0;
    for (auto centre : settings.levelBandsHz)
    {
        const auto low = centre / std::sqrt (2.0), high = centre * std::sqrt (2.0);
        const auto measuredDb = bandLevelDb (measuredPower, referenceRate, low, high) - entryReports[(size_t) entry].levelDb;
        for (const auto& chain : chains)
        {
            const auto rate = chain.sampleRate();
            const auto delay = delayAtRate (delaySamples, rate);
            const auto fraction = delay - std::floor (delay);
            const auto binHz = rate / (double) sSpectrumSize;
            double power = 0.0;
            int count = 0;
            for (auto k = (int) std::ceil (low / binHz); (double) k * binHz < high; ++k, ++count)
            {
                const auto f = (double) k * binHz;
                power += std::norm (chain.response (row, f) * (1.0 - fraction + fraction * zInverseAt (f, rate)));
            }
            sum += 10.0 * std::log10 (power / (double) std::max (count, 1)) - measuredDb;
            ++terms;
        }
    }
    return sum / (double) terms;
}

std::vector<float> TableGenerator::levelFigures (const std::vector<Row>& rows, const std::vector<float>& latency)
{
    // The figure is the reciprocal of the measured level below the crossover, so the ratio of two
    // ears' figures is their level difference; one scale for all entries puts the quietest ear's
    // figure at largestFigure, which keeps the boost of the processing near its designed range.
    // The rendered ear's mean level error over the octave bands of the comparison (the equaliser
    // reaches a little below the crossover, and its fit is not exact) is taken out.
    pool->run (numEntries, [&] (int i)
    {
        entryReports[(size_t) i].levelOffsetDb = levelOffsetDb (i, rows[(size_t) i], latency[(size_t) i]);
    });

    std::vector<double> reciprocal;
    for (const auto& report : entryReports)
        reciprocal.push_back (std::pow (10.0, -(report.levelDb - report.levelOffsetDb) / 20.0));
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
    // The chain's onset differs a little from rate to rate; the table takes the mean over the rates,
    // in samples at the reference rate. The linear interpolation of the delay line reshapes the
    // response slightly; a few corrections measured on the delayed chain responses take it into
    // account. Quantised to 1/32 sample.
    const auto toReference = [] (double samples, double rate) { return samples * referenceRate / rate; };
    std::vector<std::vector<std::vector<double>>> responses ((size_t) numEntries);
    std::vector<double> raw ((size_t) numEntries);
    pool->run (numEntries, [&] (int i)
    {
        double onset = 0.0;
        for (const auto& chain : chains)
        {
            responses[(size_t) i].push_back (chain.impulseResponse (rows[(size_t) i], sChainLength));
            onset += toReference (onsetSamples (responses[(size_t) i].back()), chain.sampleRate());
        }
        entryReports[(size_t) i].chainOnsetSamples = onset / (double) chains.size();
        raw[(size_t) i] = entryReports[(size_t) i].onsetSamples - entryReports[(size_t) i].chainOnsetSamples;
    });
    const auto earliest = *std::min_element (raw.begin(), raw.end());

    std::vector<float> result ((size_t) numEntries);
    pool->run (numEntries, [&] (int i)
    {
        const auto wanted = entryReports[(size_t) i].onsetSamples - earliest;
        auto delay = raw[(size_t) i] - earliest;
        for (int correction = 0; correction < sDelayCorrections; ++correction)
        {
            double arrival = 0.0;
            for (size_t r = 0; r < chains.size(); ++r)
            {
                const auto rate = chains[r].sampleRate();
                const auto delayed = applyLinearDelay (responses[(size_t) i][r], delayAtRate (delay, rate));
                arrival += toReference (onsetSamples (delayed), rate);
            }
            delay = std::max (0.0, delay + wanted - arrival / (double) chains.size());
        }
        result[(size_t) i] = (float) (std::round (delay * 32.0) / 32.0);
    });
    return result;
}

AzimuthTables TableGenerator::generate (std::ostream* log)
{
    measure();

    // First without the delay line's interpolation, then again for the fractions of the delays found.
    auto rows = fitRows (std::vector<float> ((size_t) numEntries, 0.0f), {});
    for (int round = 0; round < settings.delayRounds; ++round)
        rows = fitRows (delays (rows), rows);

    AzimuthTables tables;
    for (int i = 0; i < numEntries; ++i)
        tables.setRow (i, rows[(size_t) i]);
    tables.latency = delays (rows);
    tables.volume = levelFigures (rows, tables.latency);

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
