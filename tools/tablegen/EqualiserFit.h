#pragma once

#include "EarModel.h"

#include <vector>

namespace brimsolt::tables
{
class WorkerPool;

// The magnitude that a row's realised ear response should have, in dB relative to the ear's level.
struct FitTarget
{
    std::vector<double> frequencies;
    std::vector<double> levelsDb;
    std::vector<double> weights;
};

struct FitSettings
{
    int iterations = 60;
    double gainPenalty = 1.0e-4;      // per dB squared of every band gain
    double continuityWeight = 0.0;    // per squared step (scaled below) away from the neighbours' mean
};

// Levenberg-Marquardt fit of the 22 bands of one ear in double precision, against one target per
// rate at once: the cost is the sum of every rate's weighted squared error. The unknowns are each
// band's gain in dB, log2 of its frequency and (peaks) the natural log of its Q; every step is
// projected back into the design limits. Deterministic: fixed iteration count, no randomness, and
// the rates' shares are added in their order whichever thread computed them.
class EqualiserFit
{
public:
    // The realised response at one rate and the magnitude it should have there.
    struct Part
    {
        const EarChain* chain = nullptr;
        FitTarget target;
    };

    // The pool, when given, computes the parts side by side; it must outlive the fit.
    explicit EqualiserFit (std::vector<Part> parts, WorkerPool* pool = nullptr);

    Row fit (const Row& start, const std::vector<Row>& neighbours, const FitSettings& settings) const;

    // Realised magnitude of one part's chain on its target's grid, in dB.
    std::vector<double> realisedDb (const Row& row, size_t part = 0) const;

    // Weighted RMS of realised minus target over all parts, in dB.
    double errorDb (const Row& row) const;

private:
    struct Problem;
    struct PartData
    {
        const EarChain* chain = nullptr;
        FitTarget target;
        std::vector<std::complex<double>> zInverse, lowPass, highPass;
    };

    std::vector<PartData> parts;
    WorkerPool* pool = nullptr;
};

// Number of unknowns of one row, and conversions between a row and the unknowns.
constexpr int numUnknowns = 2 * 2 + 3 * (numBands - 2);
std::vector<double> unknownsOf (const Row& row);
Row rowOf (const std::vector<double>& unknowns);

} // namespace brimsolt::tables
