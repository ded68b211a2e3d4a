/*
 * Fits an equaliser row to target levels by damped least squares (Levenberg-Marquardt). The
 * constructor stores the crossover responses at the target frequencies. fit then works on a flat
 * vector of unknowns, with gains in dB and frequencies and Q as logarithms: it has Problem
 * linearise the cost, solves for a step and keeps the step only if the cost falls. Problem handles
 * each part separately, on the worker pool if there is one, and adds the shares afterwards.
 * realisedDb and errorDb judge a finished row without the penalties.
 */
#include "EqualiserFit.h"

#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace brimsolt::tables
{
namespace
{
    constexpr double sDbPerNeper = 8.68588963806503655302; // 20 / ln 10
    // Step of the central differences, in the unknown's own unit: dB, octaves, or the natural
    // logarithm of Q.
    constexpr double sStep = 1.0e-6;

    // Index of the first unknown of band k.
    int firstUnknown (int k) { return k < 2 ? 2 * k : 4 + 3 * (k - 2); }
    // Shelves have gain and frequency, peaks also Q, in that order. Band 2 therefore starts at
    // unknown 4 and band 21 at 61.
    int unknownCount (int k) { return k < 2 ? 2 : 3; }

    // Scale of one unit of change of each kind of unknown for the continuity term.
    double continuityScale (int kind) { return kind == 0 ? 1.0 : (kind == 1 ? 0.05 : 0.1); }

    // The same limits that the filter designs clamp to, in the units of the unknowns. Beyond them
    // a change would no longer alter the filter, and the fit would have no slope to follow. The
    // logarithms must match those in unknownsOf and bandOf.
    void bounds (std::vector<double>& low, std::vector<double>& high)
    {
        low.assign (numUnknowns, 0.0);
        high.assign (numUnknowns, 0.0);
        for (int k = 0; k < numBands; ++k)
        {
            const auto i = (size_t) firstUnknown (k);
            low[i] = minGainDb, high[i] = maxGainDb;
            low[i + 1] = std::log2 (minFrequencyHz), high[i + 1] = std::log2 (maxFrequencyHz);
            if (unknownCount (k) == 3)
                low[i + 2] = std::log (minQ), high[i + 2] = std::log (maxQ);
        }
    }

    Band bandOf (const std::vector<double>& p, int k)
    {
        const auto i = (size_t) firstUnknown (k);
        return { p[i], std::exp2 (p[i + 1]), unknownCount (k) == 3 ? std::exp (p[i + 2]) : 0.0 };
    }

    // Solves (a) x = b for a symmetric positive definite a of size n by Cholesky decomposition.
    std::vector<double> solve (std::vector<double> a, std::vector<double> b, int n)
    {
        // Overwrites the lower triangle of a, column by column, with the factor L for which L L^T
        // is the matrix.
        for (int j = 0; j < n; ++j)
        {
            auto d = a[(size_t) (j * n + j)];
            for (int k = 0; k < j; ++k)
                d -= a[(size_t) (j * n + k)] * a[(size_t) (j * n + k)];
            // Rounding can bring the pivot of a nearly singular matrix to zero or below; the floor
            // keeps the root real and the later divisions away from zero.
            d = std::sqrt (std::max (d, 1.0e-300));
            a[(size_t) (j * n + j)] = d;
            for (int i = j + 1; i < n; ++i)
            {
                auto s = a[(size_t) (i * n + j)];
                for (int k = 0; k < j; ++k)
                    s -= a[(size_t) (i * n + k)] * a[(size_t) (j * n + k)];
                a[(size_t) (i * n + j)] = s / d;
            }
        }
        // Forward substitution with L, leaving the intermediate vector in b.
        for (int i = 0; i < n; ++i)
        {
            auto s = b[(size_t) i];
            for (int k = 0; k < i; ++k)
                s -= a[(size_t) (i * n + k)] * b[(size_t) k];
            b[(size_t) i] = s / a[(size_t) (i * n + i)];
        }
        // Back substitution with the transpose of L, hence the swapped indices; it must run from
        // the last unknown upwards.
        for (int i = n - 1; i >= 0; --i)
        {
            auto s = b[(size_t) i];
            for (int k = i + 1; k < n; ++k)
                s -= a[(size_t) (k * n + i)] * b[(size_t) k];
            b[(size_t) i] = s / a[(size_t) (i * n + i)];
        }
        return b;
    }
} // namespace

// Frequencies, and the Q of peaks, must be above zero for their logarithms. On this scale equal
// steps are equal ratios: going from 1000 to 2000 Hz is a change of 1, as is going from 2000 to
// 4000 Hz.
std::vector<double> unknownsOf (const Row& row)
{
    std::vector<double> p (numUnknowns, 0.0);
    for (int k = 0; k < numBands; ++k)
    {
        const auto i = (size_t) firstUnknown (k);
        const auto& band = row[(size_t) k];
        p[i] = band.gainDb;
        p[i + 1] = std::log2 (band.frequencyHz);
        if (unknownCount (k) == 3)
            p[i + 2] = std::log (band.q);
    }
    return p;
}

// Inverse of unknownsOf, except that the shelves come back with a q of 0.0 whatever they had
// before.
Row rowOf (const std::vector<double>& p)
{
    Row row;
    for (int k = 0; k < numBands; ++k)
        row[(size_t) k] = bandOf (p, k);
    return row;
}

// Everything one fit needs: the cost of the spectral match at every rate and of the penalties,
// and its linearisation around the current unknowns.
struct EqualiserFit::Problem
{
    // J^T J, -J^T r and the cost at the point where the linearisation was taken.
    struct Linear
    {
        std::vector<double> normal, gradient;
        double cost = 0.0;
    };

    // Both are held by reference, so a Problem must not outlive the fit call that builds it.
    const EqualiserFit& owner;
    const FitSettings& settings;
    std::vector<double> reference; // mean of the neighbours' unknowns, empty when none
    // Multiplies the residual before it is squared, so it is the square root of a weight.
    double continuity = 0.0;

    static std::vector<Biquad> sectionsOf (const std::vector<double>& p, double rate)
    {
        std::vector<Biquad> sections;
        for (int k = 0; k < numBands; ++k)
            sections.push_back (designBand (k, bandOf (p, k), rate));
        return sections;
    }

    // Derivative of each band's coefficients by each of its unknowns, by central differences.
    static std::vector<Biquad> coefficientDerivatives (const std::vector<double>& p, double rate)
    {
        std::vector<Biquad> derivatives ((size_t) numUnknowns);
        for (int k = 0; k < numBands; ++k)
            for (int u = 0; u < unknownCount (k); ++u)
            {
                const auto i = (size_t) (firstUnknown (k) + u);
                // A band's coefficients depend on its own unknowns alone, so only that band is
                // designed again for each shifted value.
                auto plus = p, minus = p;
                plus[i] += sStep;
                minus[i] -= sStep;
                const auto a = designBand (k, bandOf (plus, k), rate), b = designBand (k, bandOf (minus, k), rate);
                const auto scale = 1.0 / (2.0 * sStep);
                derivatives[i] = { (a.b0 - b.b0) * scale, (a.b1 - b.b1) * scale, (a.b2 - b.b2) * scale,
                                   (a.a1 - b.a1) * scale, (a.a2 - b.a2) * scale };
            }
        return derivatives;
    }

    // Sum of squared residuals of one part, without derivatives, which makes it cheap enough to
    // try every candidate step.
    static double partCost (const PartData& part, const std::vector<double>& p)
    {
        const auto sections = sectionsOf (p, part.chain->sampleRate());
        double sum = 0.0;
        for (size_t j = 0; j < part.zInverse.size(); ++j)
        {
            std::complex<double> eq (1.0, 0.0);
            for (const auto& section : sections)
                eq *= section.response (part.zInverse[j]);
            const auto total = part.lowPass[j] + part.highPass[j] * eq;
            // Only the magnitude is compared; phase plays no part. The weight is applied before
            // squaring, so a weight of 2 counts four times as much as a weight of 1.
            const auto r = part.target.weights[j] * (sDbPerNeper * std::log (std::abs (total)) - part.target.levelsDb[j]);
            sum += r * r;
        }
        return sum;
    }

    // The spectral share of one part. A band's response is N / D, so the derivative of the log of
    // the total through that band is dN / N - dD / D times the band's share of the total.
    static void linearisePart (const PartData& part, const std::vector<double>& p, Linear& out)
    {
        const auto n = (size_t) numUnknowns;
        const auto rate = part.chain->sampleRate();
        const auto sections = sectionsOf (p, rate);
        const auto derivatives = coefficientDerivatives (p, rate);
        out.normal.assign (n * n, 0.0);
        out.gradient.assign (n, 0.0);
        out.cost = 0.0;

        std::vector<std::complex<double>> inverseN ((size_t) numBands), inverseD ((size_t) numBands);
        std::vector<double> jr (n);
        for (size_t j = 0; j < part.zInverse.size(); ++j)
        {
            const auto z1 = part.zInverse[j], z2 = z1 * z1;
            std::complex<double> eq (1.0, 0.0);
            for (size_t k = 0; k < sections.size(); ++k)
            {
                const auto& s = sections[k];
                const auto num = s.b0 + s.b1 * z1 + s.b2 * z2;
                const auto den = 1.0 + s.a1 * z1 + s.a2 * z2;
                eq *= num / den;
                // Kept for the derivatives below, where the two or three unknowns of a band share
                // them.
                inverseN[k] = 1.0 / num;
                inverseD[k] = 1.0 / den;
            }
            const auto total = part.lowPass[j] + part.highPass[j] * eq;
            const auto w = part.target.weights[j];
            const auto r = w * (sDbPerNeper * std::log (std::abs (total)) - part.target.levelsDb[j]);
            // conj / norm is 1 / total, so this is the equalised path's relative part of the sum,
            // scaled to weighted dB. Where the low path dominates it is small, and the bands have
            // little influence there.
            const auto share = part.highPass[j] * eq * std::conj (total) / std::norm (total) * (w * sDbPerNeper);

            for (int k = 0; k < numBands; ++k)
                for (int u = 0; u < unknownCount (k); ++u)
                {
                    const auto i = (size_t) (firstUnknown (k) + u);
                    const auto& d = derivatives[i];
                    // The constant 1 in the denominator has no derivative, so only the a1 and a2
                    // terms appear in the second part.
                    const auto dLog = (d.b0 + d.b1 * z1 + d.b2 * z2) * inverseN[(size_t) k]
                                    - (d.a1 * z1 + d.a2 * z2) * inverseD[(size_t) k];
                    // The real part of a change in the complex logarithm is the change in log
                    // magnitude; the imaginary part would be phase.
                    jr[i] = std::real (share * dLog);
                }

            for (size_t a = 0; a < n; ++a)
            {
                // The minus sign makes the solution of the normal equations the step to add, not
                // one to subtract.
                out.gradient[a] -= jr[a] * r;
                auto* row = &out.normal[a * n];
                // Only the upper triangle is summed, as the matrix is symmetric. It is mirrored
                // once after the loop because solve reads the lower triangle.
                for (size_t b = a; b < n; ++b)
                    row[b] += jr[a] * jr[b];
            }
            out.cost += r * r;
        }
        for (size_t a = 0; a < n; ++a)
            for (size_t b = 0; b < a; ++b)
                out.normal[a * n + b] = out.normal[b * n + a];
    }

    // The penalties are one residual per unknown each, so they add to the diagonal only.
    double penaltyCost (const std::vector<double>& p) const
    {
        double sum = 0.0;
        for (int k = 0; k < numBands; ++k)
        {
            const auto gain = p[(size_t) firstUnknown (k)];
            sum += settings.gainPenalty * gain * gain;
            if (reference.empty())
                continue;
            for (int u = 0; u < unknownCount (k); ++u)
            {
                const auto i = (size_t) (firstUnknown (k) + u);
                // The scale makes the kinds comparable. With a continuity of 2, a frequency 0.1
                // octave from the reference gives 2 * 0.1 / 0.05 = 4 and adds 16 to the cost.
                const auto r = continuity * (p[i] - reference[i]) / continuityScale (u);
                sum += r * r;
            }
        }
        return sum;
    }

    // Called once on the summed parts, so the penalties do not grow with the number of parts. The
    // gain residual is sqrt (gainPenalty) * gain, which gives gainPenalty on the diagonal and
    // -gainPenalty * gain in the gradient.
    void addPenalties (const std::vector<double>& p, Linear& linear) const
    {
        const auto n = (size_t) numUnknowns;
        for (int k = 0; k < numBands; ++k)
        {
            const auto g = (size_t) firstUnknown (k);
            linear.normal[g * n + g] += settings.gainPenalty;
            linear.gradient[g] -= settings.gainPenalty * p[g];
            if (reference.empty())
                continue;
            for (int u = 0; u < unknownCount (k); ++u)
            {
                const auto i = (size_t) (firstUnknown (k) + u);
                const auto slope = continuity / continuityScale (u);
                linear.normal[i * n + i] += slope * slope;
                linear.gradient[i] -= slope * slope * (p[i] - reference[i]);
            }
        }
        linear.cost += penaltyCost (p);
    }

    // Tasks may run at the same time, so each may write only to the slot of its own index. The
    // callers read the slots straight afterwards, so run must not return before all tasks are
    // done.
    template <typename Task>
    void forEachPart (Task&& task) const
    {
        const std::function<void (int)> call = [&] (int i) { task ((size_t) i); };
        if (owner.pool != nullptr)
            owner.pool->run ((int) owner.parts.size(), call);
        else
            for (size_t i = 0; i < owner.parts.size(); ++i)
                task (i);
    }

    double cost (const std::vector<double>& p) const
    {
        std::vector<double> shares (owner.parts.size());
        forEachPart ([&] (size_t i) { shares[i] = partCost (owner.parts[i], p); });
        // Adding up in part order after the tasks have finished keeps the rounding, and so the
        // accepted steps, independent of which task ends first.
        auto sum = penaltyCost (p);
        for (auto share : shares)
            sum += share;
        return sum;
    }

    Linear linearise (const std::vector<double>& p) const
    {
        std::vector<Linear> shares (owner.parts.size());
        forEachPart ([&] (size_t i) { linearisePart (owner.parts[i], p, shares[i]); });
        // The first share becomes the total, so there must be at least one part.
        auto total = std::move (shares[0]);
        for (size_t i = 1; i < shares.size(); ++i)
        {
            for (size_t a = 0; a < total.normal.size(); ++a)
                total.normal[a] += shares[i].normal[a];
            for (size_t a = 0; a < total.gradient.size(); ++a)
                total.gradient[a] += shares[i].gradient[a];
            total.cost += shares[i].cost;
        }
        addPenalties (p, total);
        return total;
    }
};

EqualiserFit::EqualiserFit (std::vector<Part> fitParts, WorkerPool* workers)
    : pool (workers)
{
    for (auto& part : fitParts)
    {
        PartData data;
        data.chain = part.chain;
        data.target = std::move (part.target);
        // The target has been moved by now, so its frequencies are read from data. The crossover
        // does not depend on the row, so its responses are worked out once here and reused for
        // every cost.
        for (auto f : data.target.frequencies)
        {
            const auto z1 = zInverseAt (f, data.chain->sampleRate());
            data.zInverse.push_back (z1);
            data.lowPass.push_back (data.chain->lowPass (z1));
            data.highPass.push_back (data.chain->highPass (z1));
        }
        parts.push_back (std::move (data));
    }
}

Row EqualiserFit::fit (const Row& start, const std::vector<Row>& neighbours, const FitSettings& settings) const
{
    std::vector<double> low, high;
    bounds (low, high);
    const auto project = [&] (std::vector<double> p)
    {
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = std::clamp (p[i], low[i], high[i]);
        return p;
    };

    Problem problem { *this, settings, {}, 0.0 };
    if (! neighbours.empty() && settings.continuityWeight > 0.0)
    {
        problem.reference.assign (numUnknowns, 0.0);
        for (const auto& row : neighbours)
        {
            const auto u = unknownsOf (row);
            for (size_t i = 0; i < u.size(); ++i)
                problem.reference[i] += u[i] / (double) neighbours.size();
        }
        // The squared distances to several neighbours add up to their number times the squared
        // distance to their mean, plus a constant. Scaling by the count therefore pulls as hard as
        // one penalty per neighbour would.
        problem.continuity = std::sqrt (settings.continuityWeight * (double) neighbours.size());
    }

    auto p = project (unknownsOf (start));
    auto cost = problem.cost (p);
    auto lambda = 1.0e-3;
    const auto n = (size_t) numUnknowns;

    for (int iteration = 0; iteration < settings.iterations; ++iteration)
    {
        // Taken once per iteration; the attempts below change only the damping and reuse it, since
        // p stays put until one succeeds.
        const auto linear = problem.linearise (p);

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            auto damped = linear.normal;
            // Damping in proportion to the diagonal suits unknowns of different units. The small
            // constant covers an unknown without effect, such as the frequency of a band at 0 dB,
            // whose diagonal entry can be zero.
            for (size_t a = 0; a < n; ++a)
                damped[a * n + a] += lambda * (linear.normal[a * n + a] + 1.0e-6);
            const auto step = solve (damped, linear.gradient, (int) n);

            auto candidate = p;
            for (size_t a = 0; a < n; ++a)
                candidate[a] += step[a];
            // Must come before the cost is taken, so that the cost belongs to the values that are
            // kept.
            candidate = project (candidate);

            const auto candidateCost = problem.cost (candidate);
            // The strict comparison means the cost of p never rises, and a cost that is not a
            // number is turned down as well.
            if (candidateCost < cost)
            {
                p = candidate;
                cost = candidateCost;
                // Less damping after a success gives longer steps, close to plain Gauss-Newton, as
                // the model proves good.
                lambda = std::max (lambda * 0.3, 1.0e-9);
                break;
            }
            // More damping shortens the next attempt and turns it towards the scaled gradient. Ten
            // failures from 0.001 bring lambda to about 1049, and the next iteration carries on
            // from there with the same p.
            lambda = std::min (lambda * 4.0, 1.0e9);
        }
    }
    return rowOf (p);
}

// Uses the full chain response instead of the stored values, so it takes any row; part must be a
// valid index.
std::vector<double> EqualiserFit::realisedDb (const Row& row, size_t part) const
{
    std::vector<double> levels;
    for (auto f : parts[part].target.frequencies)
        levels.push_back (sDbPerNeper * std::log (std::abs (parts[part].chain->response (row, f))));
    return levels;
}

// Weighted RMS over the frequencies of all parts together, with the weights squared as in the
// cost. Errors of 1 and 3 dB with weights 2 and 1 give sqrt ((4 * 1 + 1 * 9) / 5), about 1.61 dB.
// At least one weight must differ from zero.
double EqualiserFit::errorDb (const Row& row) const
{
    double sum = 0.0, weights = 0.0;
    for (size_t part = 0; part < parts.size(); ++part)
    {
        const auto realised = realisedDb (row, part);
        const auto& target = parts[part].target;
        for (size_t j = 0; j < realised.size(); ++j)
        {
            const auto w = target.weights[j] * target.weights[j];
            sum += w * (realised[j] - target.levelsDb[j]) * (realised[j] - target.levelsDb[j]);
            weights += w;
        }
    }
    return std::sqrt (sum / weights);
}

} // namespace brimsolt::tables
