#pragma once

#include "EarModel.h"

#include <vector>

namespace brimsolt::tables
{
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

// Levenberg-Marquardt fit of the 22 bands of one ear in double precision. The unknowns are
// each band's gain in dB, log2 of its frequency and (peaks) the natural log of its Q; every step
// is projected back into the design limits. Deterministic: fixed iteration count, no randomness.
class EqualiserFit
{
public:
    EqualiserFit (const EarChain& chain, FitTarget target);

    Row fit (const Row& start, const std::vector<Row>& neighbours, const FitSettings& settings) const;

    // Realised magnitude of the chain on the target's grid, in dB.
    std::vector<double> realisedDb (const Row& row) const;

    // Weighted RMS of realised minus target, in dB.
    double errorDb (const Row& row) const;

private:
    struct Problem;

    const EarChain& chain;
    FitTarget target;
    std::vector<std::complex<double>> zInverse, lowPass, highPass;
};

// Number of unknowns of one row, and conversions between a row and the unknowns.
constexpr int numUnknowns = 2 * 2 + 3 * (numBands - 2);
std::vector<double> unknownsOf (const Row& row);
Row rowOf (const std::vector<double>& unknowns);

} // namespace brimsolt::tables
