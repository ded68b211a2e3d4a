#pragma once

#include "AzimuthTables.h"
#include "EqualiserFit.h"
#include "MeasuredSet.h"
#include "WorkerPool.h"

#include <memory>
#include <ostream>

namespace brimsolt::tables
{
struct GeneratorSettings
{
    double targetSmoothing = 6.0;   // the measured magnitude is smoothed over 1/targetSmoothing octave
    // From the octave band that sets the level figure (the equaliser reaches below the crossover),
    // to 20 kHz, where the measured set begins its own steep roll-off, at most highestFitFraction
    // of a rate.
    double fitLowHz = 300.0, fitHighHz = 20000.0, highestFitFraction = 0.47;
    // Above that, at the rates that reach there, the response is held at the measured level of
    // fitHighHz with a lower weight, so that it carries nothing the measurement does not: a
    // response with much energy up there has onsets that move with the rate.
    double stopBandHighHz = 48000.0, stopBandWeight = 0.3, stopBandPointsPerErb = 2.0;
    double pointsPerErb = 6.0;
    double levelLowHz = 354.0, levelHighHz = 707.0; // band that sets the level figure (below the crossover)
    double largestFigure = 6.7;                     // level figure of the quietest ear
    std::vector<double> levelBandsHz { 500.0, 1000.0, 2000.0, 4000.0, 8000.0 }; // octave bands the figures balance
    int firstIterations = 400;
    int sweepIterations = 60;
    int refinePasses = 8;
    int refineIterations = 15;
    int delayPasses = 1;           // refinement passes after the delays are known
    int delayRounds = 2;           // times the delays are found again and the equalisers refined for them
    double gainPenalty = 1.0e-4;
    double sweepContinuity = 0.2;
    double refineContinuity = 0.8;
    // The rates whose realised responses are fitted together; one set of tables serves them all.
    std::vector<double> rates { supportedRates.begin(), supportedRates.end() };
    // Each rate's share of the cost, in the order of rates; 44.1 and 48 kHz, where the designs bend
    // most near half the rate, count three times.
    std::vector<double> rateWeights { 3.0, 3.0, 1.0, 1.0, 1.0, 1.0 };
    int threads = WorkerPool::defaultThreads(); // the tables do not depend on it
};

// What the generator measured and fitted for one entry, for reporting.
struct EntryReport
{
    double levelDb = 0.0;       // measured level below the crossover
    double levelOffsetDb = 0.0; // the rendered ear's mean level error over the octave bands
    double onsetSamples = 0.0;  // measured arrival
    double chainOnsetSamples = 0.0;
    double fitErrorDb = 0.0;    // weighted RMS of the equaliser fit
};

// Builds the three tables from the measured set. Every step is deterministic and independent of
// the number of threads: fixed iteration counts, entries visited in a fixed order (the sweep one
// after the other with the rates' shares of each fit added in rate order, the refinements even
// entries side by side, then odd ones), every result written to its own place.
class TableGenerator
{
public:
    TableGenerator (const MeasuredSet& measured, GeneratorSettings settings = {});

    AzimuthTables generate (std::ostream* log = nullptr);

    const std::vector<EntryReport>& reports() const { return entryReports; }

    // The measured magnitude relative to the entry's level, with the delay line's loss at a rate
    // added for the fraction of the delay that the table figure delaySamples gives there.
    FitTarget targetFor (int entry, double delaySamples, double sampleRate) const;
    static Row initialRow();

private:
    void measure();
    // Fits every entry: from scratch when rows is empty, else refining the given rows.
    std::vector<Row> fitRows (const std::vector<float>& delayGuess, std::vector<Row> rows);
    std::vector<std::unique_ptr<EqualiserFit>> makeFits (const std::vector<float>& delays, WorkerPool* partPool);
    double rateWeight (double sampleRate) const;
    std::vector<float> levelFigures (const std::vector<Row>& rows, const std::vector<float>& latency);
    double levelOffsetDb (int entry, const Row& row, double delaySamples) const;
    std::vector<float> delays (const std::vector<Row>& rows);

    const MeasuredSet& measured;
    GeneratorSettings settings;
    std::vector<EarChain> chains; // one per fitted rate
    std::unique_ptr<WorkerPool> pool;
    std::vector<std::vector<double>> leftEars;
    std::vector<EntryReport> entryReports;
};

} // namespace brimsolt::tables
