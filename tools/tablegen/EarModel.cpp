/*
 * Models one ear's signal path in double precision: a crossover splits the signal, the high path
 * passes through the equaliser bands, and both paths are added. The design functions turn a band's
 * figures into coefficients, which are then either evaluated at a point on the unit circle or run
 * over samples. EarChain designs its crossover sections once for its rate but designs the bands
 * anew on each call, so one chain serves many rows.
 */
#include "EarModel.h"

#include <algorithm>
#include <cmath>

namespace brimsolt::tables
{
namespace
{
    constexpr double sPi = 3.14159265358979323846;
    constexpr double sRootTwo = 1.41421356237309504880;

    // The tangent makes the bilinear transform put the corner exactly at the wanted frequency. It
    // grows without bound towards half the rate, so the limit must stay below that: at 32000 Hz
    // the cap is 14400 Hz.
    double prewarp (double frequencyHz, double sampleRate)
    {
        auto limited = std::clamp (frequencyHz, minFrequencyHz, maxFrequencyHz);
        if (sampleRate < fullBandRate)
            limited = std::min (limited, lowRateBandLimit * sampleRate);
        return std::tan (sPi * limited / sampleRate);
    }

    double amplitudeOf (double gainDb)
    {
        return std::pow (10.0, std::clamp (gainDb, minGainDb, maxGainDb) / 20.0);
    }
} // namespace

std::complex<double> Biquad::response (std::complex<double> z1) const
{
    const auto z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

// At zero frequency the coefficients reduce to 4ak^2 / 4k^2 = a, and at half the rate to 4 / 4 =
// 1, so only the low end is raised or cut.
Biquad designLowShelf (double frequencyHz, double gainDb, double sampleRate)
{
    const auto a = amplitudeOf (gainDb);
    const auto k = prewarp (frequencyHz, sampleRate);
    const auto s = std::sqrt (a) * sRootTwo;
    const auto den = 1.0 + sRootTwo * k + k * k;
    return { (1.0 + s * k + a * k * k) / den, 2.0 * (a * k * k - 1.0) / den, (1.0 - s * k + a * k * k) / den,
             2.0 * (k * k - 1.0) / den, (1.0 - sRootTwo * k + k * k) / den };
}

// Mirrors the low shelf: the gain is 1 at zero frequency and a at half the rate.
Biquad designHighShelf (double frequencyHz, double gainDb, double sampleRate)
{
    const auto a = amplitudeOf (gainDb);
    const auto k = prewarp (frequencyHz, sampleRate);
    const auto s = std::sqrt (a) * sRootTwo;
    const auto den = 1.0 + sRootTwo * k + k * k;
    return { (a + s * k + k * k) / den, 2.0 * (k * k - a) / den, (a - s * k + k * k) / den,
             2.0 * (k * k - 1.0) / den, (1.0 - sRootTwo * k + k * k) / den };
}

// At the centre frequency only the invQ terms remain, which leaves a gain of a. At 0 dB the
// numerator equals the denominator and the band is transparent.
Biquad designPeak (double frequencyHz, double q, double gainDb, double sampleRate)
{
    const auto a = amplitudeOf (gainDb);
    const auto k = prewarp (frequencyHz, sampleRate);
    const auto invQ = 1.0 / std::clamp (q, minQ, maxQ);
    const auto den = 1.0 + invQ * k + k * k;
    const auto b1 = 2.0 * (k * k - 1.0) / den;
    return { (1.0 + a * invQ * k + k * k) / den, b1, (1.0 - a * invQ * k + k * k) / den,
             b1, (1.0 - invQ * k + k * k) / den };
}

Biquad designBand (int index, const Band& band, double sampleRate)
{
    switch (shapeOfBand (index))
    {
        case BandShape::lowShelf:  return designLowShelf (band.frequencyHz, band.gainDb, sampleRate);
        case BandShape::highShelf: return designHighShelf (band.frequencyHz, band.gainDb, sampleRate);
        case BandShape::peak:      break;
    }
    return designPeak (band.frequencyHz, band.q, band.gainDb, sampleRate);
}

// Unity gain at zero frequency and -3 dB at the cutoff. Here n is the reciprocal of the tangent
// used in the high-pass, yet both designs come to the same denominator, which the sum of the two
// paths relies on.
Biquad designButterworthLowPass (double cutoffHz, double sampleRate)
{
    const auto n = 1.0 / std::tan (sPi * cutoffHz / sampleRate);
    const auto c1 = 1.0 / (1.0 + sRootTwo * n + n * n);
    return { c1, 2.0 * c1, c1, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - sRootTwo * n + n * n) };
}

Biquad designButterworthHighPass (double cutoffHz, double sampleRate)
{
    const auto n = std::tan (sPi * cutoffHz / sampleRate);
    const auto c1 = 1.0 / (1.0 + sRootTwo * n + n * n);
    return { c1, -2.0 * c1, c1, 2.0 * c1 * (n * n - 1.0), c1 * (1.0 - sRootTwo * n + n * n) };
}

// A table figure of 10 samples becomes 20 at 96000 Hz.
double delayAtRate (double tableDelaySamples, double sampleRate)
{
    // The processor multiplies in single precision by the ratio rounded to single precision.
    return (double) ((float) tableDelaySamples * (float) (sampleRate / referenceRate));
}

std::complex<double> zInverseAt (double frequencyHz, double sampleRate)
{
    return std::polar (1.0, -2.0 * sPi * frequencyHz / sampleRate);
}

// Filters its own copy in place. Both states start at zero, so the signal counts as silent before
// its first sample.
std::vector<double> runBiquad (const Biquad& f, std::vector<double> x)
{
    double s1 = 0.0, s2 = 0.0; // transposed direct form II, as the framework's filter
    for (auto& v : x)
    {
        const auto in = v;
        const auto out = f.b0 * in + s1;
        s1 = f.b1 * in - f.a1 * out + s2;
        s2 = f.b2 * in - f.a2 * out;
        v = out;
    }
    return x;
}

// A delay of 2.25 gives y[n] = 0.75 x[n - 2] + 0.25 x[n - 3]. The length stays the same, so
// whatever is pushed past the end is lost.
std::vector<double> applyLinearDelay (const std::vector<double>& x, double delaySamples)
{
    const auto whole = (int) std::floor (delaySamples);
    const auto fraction = delaySamples - whole;
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < y.size(); ++n)
    {
        const auto i0 = (long) n - whole;
        const auto v0 = (i0 >= 0 && i0 < (long) x.size()) ? x[(size_t) i0] : 0.0;
        const auto v1 = (i0 - 1 >= 0 && i0 - 1 < (long) x.size()) ? x[(size_t) (i0 - 1)] : 0.0;
        y[n] = v0 + fraction * (v1 - v0);
    }
    return y;
}

EarChain::EarChain (double sampleRate)
    : rate (sampleRate),
      lp (designButterworthLowPass (crossoverHz, sampleRate)),
      hp (designButterworthHighPass (crossoverHz, sampleRate))
{
}

std::complex<double> EarChain::lowPass (std::complex<double> z1) const
{
    const auto h = lp.response (z1);
    // Squaring stands for two equal sections in cascade. Each path is then 6 dB down at the
    // crossover and in phase with the other, so with a flat equaliser they add up to unit
    // magnitude at every frequency.
    return h * h;
}

std::complex<double> EarChain::highPass (std::complex<double> z1) const
{
    const auto h = hp.response (z1);
    return h * h;
}

std::complex<double> EarChain::response (const Row& row, double frequencyHz) const
{
    const auto z1 = zInverseAt (frequencyHz, rate);
    std::complex<double> eq (1.0, 0.0);
    for (int k = 0; k < numBands; ++k)
        eq *= designBand (k, row[(size_t) k], rate).response (z1);
    return lowPass (z1) + highPass (z1) * eq;
}

std::vector<double> EarChain::impulseResponse (const Row& row, int length, double delaySamples) const
{
    std::vector<double> impulse ((size_t) length, 0.0);
    // Needs a length of at least 1.
    impulse[0] = 1.0;

    auto high = impulse;
    for (int k = 0; k < numBands; ++k)
        high = runBiquad (designBand (k, row[(size_t) k], rate), std::move (high));
    // The bands run before the high-pass here, which gives the same result as the product in
    // response because all sections are linear and time-invariant.
    high = runBiquad (hp, runBiquad (hp, std::move (high)));
    const auto low = runBiquad (lp, runBiquad (lp, impulse));

    for (size_t n = 0; n < high.size(); ++n)
        high[n] += low[n];
    return delaySamples != 0.0 ? applyLinearDelay (high, delaySamples) : high;
}

} // namespace brimsolt::tables
