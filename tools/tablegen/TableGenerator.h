#pragma once

#include "AzimuthTables.h"
#include "EqualiserFit.h"
#include "MeasuredSet.h"

#include <ostream>

namespace brimsolt::tables
{
struct GeneratorSettings
{
    double targetSmoothing = 6.0;   // the measured magnitude is smoothed over 1/targetSmoothing octave
    // From just below the crossover, so that the region where both bands meet is matched too.
    double fitLowHz = 700.0, fitHighHz = 20000.0;
    double pointsPerErb = 6.0;
    double levelLowHz = 354.0, levelHighHz = 707.0; // band that sets the level figure (below the crossover)
    double largestFigure = 6.7;                     // level figure of the quietest ear
    int firstIterations = 400;
    int sweepIterations = 60;
    int refinePasses = 8;
    int refineIterations = 15;
    int delayPasses = 1;           // refinement passes after the delays are known
    double gainPenalty = 1.0e-4;
    double sweepContinuity = 0.2;
    double refineContinuity = 0.4;
};

// What the generator measured and fitted for one entry, for reporting.
struct EntryReport
{
    double levelDb = 0.0;       // measured level below the crossover
    double onsetSamples = 0.0;  // measured arrival
    double chainOnsetSamples = 0.0;
    double fitErrorDb = 0.0;    // weighted RMS of the equaliser fit
};

// Builds the three tables from the measured set. Every step is deterministic: one thread,
// fixed iteration counts, entries visited in a fixed order.
class TableGenerator
{
public:
    TableGenerator (const MeasuredSet& measured, GeneratorSettings settings = {});

    AzimuthTables generate (std::ostream* log = nullptr);

    const std::vector<EntryReport>& reports() const { return entryReports; }

    // The measured magnitude relative to the entry's level, with the delay line's loss at the
    // fraction of delaySamples added.
    FitTarget targetFor (int entry, double delaySamples) const;
    static Row initialRow();

private:
    void measure();
    // Fits every entry: from scratch when rows is empty, else refining the given rows.
    std::vector<Row> fitRows (const std::vector<float>& delayGuess, std::vector<Row> rows);
    std::vector<float> levelFigures() const;
    std::vector<float> delays (const std::vector<Row>& rows);

    const MeasuredSet& measured;
    GeneratorSettings settings;
    EarChain chain;
    std::vector<std::vector<double>> leftEars;
    std::vector<EntryReport> entryReports;
};

} // namespace brimsolt::tables
