#include "EqualiserFit.h"

#include <algorithm>
#include <cmath>

namespace brimsolt::tables
{
namespace
{
    constexpr double sDbPerNeper = 8.68588963806503655302; // 20 / ln 10
    constexpr double sStep = 1.0e-6;

    // Index of the first unknown of band k.
    int firstUnknown (int k) { return k < 2 ? 2 * k : 4 + 3 * (k - 2); }
    int unknownCount (int k) { return k < 2 ? 2 : 3; }

    // Scale of one unit of change of each kind of unknown for the continuity term.
    double continuityScale (int kind) { return kind == 0 ? 1.0 : (kind == 1 ? 0.05 : 0.1); }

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
        for (int j = 0; j < n; ++j)
        {
            auto d = a[(size_t) (j * n + j)];
            for (int k = 0; k < j; ++k)
                d -= a[(size_t) (j * n + k)] * a[(size_t) (j * n + k)];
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
        for (int i = 0; i < n; ++i)
        {
            auto s = b[(size_t) i];
            for (int k = 0; k < i; ++k)
                s -= a[(size_t) (i * n + k)] * b[(size_t) k];
            b[(size_t) i] = s / a[(size_t) (i * n + i)];
        }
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

Row rowOf (const std::vector<double>& p)
{
    Row row;
    for (int k = 0; k < numBands; ++k)
        row[(size_t) k] = bandOf (p, k);
    return row;
}

// Everything one fit needs: the residuals of the spectral match and of the penalties.
struct EqualiserFit::Problem
{
    const EqualiserFit& owner;
    const FitSettings& settings;
    std::vector<double> reference; // mean of the neighbours' unknowns, empty when none
    double continuity = 0.0;

    size_t numSpectral() const { return owner.target.frequencies.size(); }
    size_t numResiduals() const { return numSpectral() + numBands + (reference.empty() ? 0 : numUnknowns); }

    std::vector<std::complex<double>> bandResponse (int k, const Band& band) const
    {
        const auto section = designBand (k, band, owner.chain.sampleRate());
        std::vector<std::complex<double>> h (numSpectral());
        for (size_t j = 0; j < h.size(); ++j)
            h[j] = section.response (owner.zInverse[j]);
        return h;
    }

    std::vector<std::vector<std::complex<double>>> allBands (const std::vector<double>& p) const
    {
        std::vector<std::vector<std::complex<double>>> bands;
        for (int k = 0; k < numBands; ++k)
            bands.push_back (bandResponse (k, bandOf (p, k)));
        return bands;
    }

    std::vector<std::complex<double>> equaliser (const std::vector<std::vector<std::complex<double>>>& bands) const
    {
        std::vector<std::complex<double>> eq (numSpectral(), { 1.0, 0.0 });
        for (const auto& b : bands)
            for (size_t j = 0; j < eq.size(); ++j)
                eq[j] *= b[j];
        return eq;
    }

    void penaltyResiduals (const std::vector<double>& p, std::vector<double>& r) const
    {
        const auto gainWeight = std::sqrt (settings.gainPenalty);
        for (int k = 0; k < numBands; ++k)
            r.push_back (gainWeight * p[(size_t) firstUnknown (k)]);
        if (reference.empty())
            return;
        for (int k = 0; k < numBands; ++k)
            for (int u = 0; u < unknownCount (k); ++u)
            {
                const auto i = (size_t) (firstUnknown (k) + u);
                r.push_back (continuity * (p[i] - reference[i]) / continuityScale (u));
            }
    }

    std::vector<double> residuals (const std::vector<double>& p) const
    {
        const auto eq = equaliser (allBands (p));
        std::vector<double> r;
        r.reserve (numResiduals());
        for (size_t j = 0; j < eq.size(); ++j)
        {
            const auto total = owner.lowPass[j] + owner.highPass[j] * eq[j];
            r.push_back (owner.target.weights[j] * (sDbPerNeper * std::log (std::abs (total)) - owner.target.levelsDb[j]));
        }
        penaltyResiduals (p, r);
        return r;
    }

    static double cost (const std::vector<double>& r)
    {
        double sum = 0.0;
        for (auto v : r)
            sum += v * v;
        return sum;
    }

    // Jacobian, row-major (residual x unknown): each band's derivative by central differences
    // of that band alone, the spectral residuals through the product of all bands.
    std::vector<double> jacobian (const std::vector<double>& p) const
    {
        const auto bands = allBands (p);
        const auto eq = equaliser (bands);
        const auto m = numResiduals();
        std::vector<double> jac (m * numUnknowns, 0.0);

        for (int k = 0; k < numBands; ++k)
            for (int u = 0; u < unknownCount (k); ++u)
            {
                const auto i = (size_t) (firstUnknown (k) + u);
                auto plus = p, minus = p;
                plus[i] += sStep;
                minus[i] -= sStep;
                const auto hPlus = bandResponse (k, bandOf (plus, k));
                const auto hMinus = bandResponse (k, bandOf (minus, k));
                for (size_t j = 0; j < numSpectral(); ++j)
                {
                    const auto dBand = (hPlus[j] - hMinus[j]) / (2.0 * sStep);
                    const auto total = owner.lowPass[j] + owner.highPass[j] * eq[j];
                    const auto dTotal = owner.highPass[j] * eq[j] * dBand / bands[(size_t) k][j];
                    jac[j * numUnknowns + i] = owner.target.weights[j] * sDbPerNeper
                                               * std::real (std::conj (total) * dTotal) / std::norm (total);
                }
            }

        const auto gainWeight = std::sqrt (settings.gainPenalty);
        for (int k = 0; k < numBands; ++k)
            jac[(numSpectral() + (size_t) k) * numUnknowns + (size_t) firstUnknown (k)] = gainWeight;
        if (! reference.empty())
        {
            size_t row = numSpectral() + numBands;
            for (int k = 0; k < numBands; ++k)
                for (int u = 0; u < unknownCount (k); ++u, ++row)
                    jac[row * numUnknowns + (size_t) (firstUnknown (k) + u)] = continuity / continuityScale (u);
        }
        return jac;
    }
};

EqualiserFit::EqualiserFit (const EarChain& c, FitTarget t)
    : chain (c), target (std::move (t))
{
    for (auto f : target.frequencies)
    {
        const auto z1 = zInverseAt (f, chain.sampleRate());
        zInverse.push_back (z1);
        lowPass.push_back (chain.lowPass (z1));
        highPass.push_back (chain.highPass (z1));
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
        problem.continuity = std::sqrt (settings.continuityWeight * (double) neighbours.size());
    }

    auto p = project (unknownsOf (start));
    auto cost = Problem::cost (problem.residuals (p));
    auto lambda = 1.0e-3;
    const auto n = (size_t) numUnknowns;

    for (int iteration = 0; iteration < settings.iterations; ++iteration)
    {
        const auto r = problem.residuals (p);
        const auto jac = problem.jacobian (p);
        const auto m = r.size();

        std::vector<double> normal (n * n, 0.0), gradient (n, 0.0);
        for (size_t row = 0; row < m; ++row)
        {
            const auto* jr = &jac[row * n];
            for (size_t a = 0; a < n; ++a)
            {
                if (jr[a] == 0.0)
                    continue;
                gradient[a] -= jr[a] * r[row];
                for (size_t b = 0; b < n; ++b)
                    normal[a * n + b] += jr[a] * jr[b];
            }
        }

        for (int attempt = 0; attempt < 10; ++attempt)
        {
            auto damped = normal;
            for (size_t a = 0; a < n; ++a)
                damped[a * n + a] += lambda * (normal[a * n + a] + 1.0e-6);
            const auto step = solve (damped, gradient, (int) n);

            auto candidate = p;
            for (size_t a = 0; a < n; ++a)
                candidate[a] += step[a];
            candidate = project (candidate);

            const auto candidateCost = Problem::cost (problem.residuals (candidate));
            if (candidateCost < cost)
            {
                p = candidate;
                cost = candidateCost;
                lambda = std::max (lambda * 0.3, 1.0e-9);
                break;
            }
            lambda = std::min (lambda * 4.0, 1.0e9);
        }
    }
    return rowOf (p);
}

std::vector<double> EqualiserFit::realisedDb (const Row& row) const
{
    std::vector<double> levels;
    for (auto f : target.frequencies)
        levels.push_back (sDbPerNeper * std::log (std::abs (chain.response (row, f))));
    return levels;
}

double EqualiserFit::errorDb (const Row& row) const
{
    const auto realised = realisedDb (row);
    double sum = 0.0, weights = 0.0;
    for (size_t j = 0; j < realised.size(); ++j)
    {
        const auto w = target.weights[j] * target.weights[j];
        sum += w * (realised[j] - target.levelsDb[j]) * (realised[j] - target.levelsDb[j]);
        weights += w;
    }
    return std::sqrt (sum / weights);
}

} // namespace brimsolt::tables
