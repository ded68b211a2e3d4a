/*
 * Turns impulse responses into the figures used to compare them: power spectra, smoothed band
 * levels, onset times and spectral differences. Spectra go through one in-place FFT, and the level
 * functions work on the resulting power bins, deriving the bin width from the number of bins and
 * the sample rate. Onsets come from the time domain instead, by searching an upsampled copy of the
 * response for its first threshold crossing. Nothing is kept between calls.
 */
#include "Analysis.h"

#include "EarModel.h"

#include <algorithm>
#include <cmath>

namespace brimsolt::tables
{
namespace
{
    constexpr double sPi = 3.14159265358979323846;
    constexpr int sAnalysisSize = 8192;
    constexpr int sUpsampling = 8;
    // Both onset thresholds are fractions of the response's own peak, so the overall gain doesn't
    // move the onset.
    constexpr double sOnsetThreshold = 0.1;              // -20 dB
    constexpr double sLowPassOnsetThreshold = 0.0316227766016837933; // -30 dB
    constexpr double sOnsetLowPassHz = 3000.0;

    // Gives 512 for 512, 1024 for 513 and 1 for 0.
    int nextPowerOfTwo (size_t n)
    {
        int size = 1;
        while ((size_t) size < n)
            size *= 2;
        return size;
    }

    // Position on the ERB-rate scale, on which equal steps are about equally wide for hearing;
    // 1000 Hz lies near 15.6. The function below is its exact inverse, and the constants of the
    // two must stay the same.
    double erbRate (double hz) { return 21.4 * std::log10 (1.0 + 0.00437 * hz); }
    double erbRateToHz (double e) { return (std::pow (10.0, e / 21.4) - 1.0) / 0.00437; }

    std::vector<double> upsampledMagnitude (const std::vector<double>& response)
    {
        // Doubling the length first leaves at least as many zeros as samples, which keeps the end
        // of the response away from its start in the circular transform.
        const auto size = nextPowerOfTwo (response.size() * 2);
        std::vector<std::complex<double>> spectrum ((size_t) size);
        for (size_t n = 0; n < response.size(); ++n)
            spectrum[n] = response[n];
        fft (spectrum, false);

        const auto upSize = size * sUpsampling;
        std::vector<std::complex<double>> up ((size_t) upSize);
        const auto half = size / 2;
        // Copies the positive frequencies to the bottom and the negative ones to the top of the
        // longer spectrum; the zeros left between them do the interpolation.
        for (int k = 0; k < half; ++k)
        {
            up[(size_t) k] = spectrum[(size_t) k];
            if (k > 0)
                up[(size_t) (upSize - k)] = spectrum[(size_t) (size - k)];
        }
        // The bin at half the old rate stands for both signs, so it is split between them. That
        // keeps the spectrum symmetric and the result real.
        up[(size_t) half] = 0.5 * spectrum[(size_t) half];
        up[(size_t) (upSize - half)] = 0.5 * spectrum[(size_t) half];
        fft (up, true);

        std::vector<double> magnitude ((size_t) upSize);
        // Neither transform scales, so the result is too large by the original size; sUpsampling /
        // upSize is one over that size.
        for (size_t n = 0; n < magnitude.size(); ++n)
            magnitude[n] = std::abs (up[n].real()) * sUpsampling / upSize;
        return magnitude;
    }
} // namespace

// In-place radix-2 transform. The length must be a power of two, and the inverse isn't divided by
// the length, which is left to the caller.
void fft (std::vector<std::complex<double>>& a, bool inverse)
{
    const auto n = a.size();
    // Puts the elements in bit-reversed order by counting j upwards from its top bit. With 8
    // elements, 1 swaps with 4 and 3 with 6; the test i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    std::vector<std::complex<double>> twiddles (n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        twiddles[k] = std::polar (1.0, 2.0 * sPi * (double) k / (double) n * (inverse ? 1.0 : -1.0));
    for (size_t len = 2; len <= n; len <<= 1)
    {
        // One table for the full length serves every stage: a shorter stage takes each stride-th
        // factor.
        const auto stride = n / len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * twiddles[k * stride];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// Pads a short response with zeros and cuts a long one at size, which must be a power of two.
// Returns size / 2 + 1 bins, from 0 Hz to half the sample rate.
std::vector<double> powerSpectrum (const std::vector<double>& response, int size)
{
    std::vector<std::complex<double>> data ((size_t) size);
    for (size_t n = 0; n < response.size() && n < (size_t) size; ++n)
        data[n] = response[n];
    fft (data, false);
    std::vector<double> power ((size_t) size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (data[k]);
    return power;
}

std::vector<double> smoothedLevelsDb (const std::vector<double>& power, double sampleRate,
                                      const std::vector<double>& frequencies, double fraction)
{
    const auto binHz = sampleRate / (2.0 * (double) (power.size() - 1));
    // The band reaches half of 1 / fraction octave to each side. With fraction 3 at 1000 Hz it
    // runs from about 891 to 1122 Hz; bins of 5.86 Hz then give bins 153 to 191.
    const auto halfWidth = std::pow (2.0, 0.5 / fraction);
    std::vector<double> levels;
    levels.reserve (frequencies.size());
    for (auto f : frequencies)
    {
        // Starting at bin 1 keeps the constant component out of the average.
        const auto lo = std::max<long> (1, std::lround (std::ceil (f / halfWidth / binHz)));
        const auto hi = std::min<long> ((long) power.size() - 1, std::lround (std::floor (f * halfWidth / binHz)));
        double sum = 0.0;
        long count = 0;
        for (auto k = lo; k <= hi; ++k, ++count)
            sum += power[(size_t) k];
        // A band narrower than the bin spacing can fall between two bins; the nearest bin then
        // stands in for it. Frequencies must not exceed half the sample rate.
        if (count == 0)
            sum = power[(size_t) std::lround (f / binHz)], count = 1;
        // The tiny addend turns silence into -300 dB instead of minus infinity.
        levels.push_back (10.0 * std::log10 (sum / (double) count + 1e-30));
    }
    return levels;
}

double bandLevelDb (const std::vector<double>& power, double sampleRate, double lowHz, double highHz)
{
    const auto binHz = sampleRate / (2.0 * (double) (power.size() - 1));
    double sum = 0.0;
    long count = 0;
    for (size_t k = 1; k < power.size(); ++k)
    {
        const auto f = (double) k * binHz;
        // The upper edge is excluded, so two bands that meet at a frequency never share a bin. A
        // band without bins yields -300 dB.
        if (f >= lowHz && f < highHz)
            sum += power[k], ++count;
    }
    return 10.0 * std::log10 (sum / (double) std::max<long> (count, 1) + 1e-30);
}

std::vector<double> erbGrid (double lowHz, double highHz, double pointsPerErb)
{
    const auto e0 = erbRate (lowHz), e1 = erbRate (highHz);
    // Rounding up keeps the spacing at or below the requested one while both ends are hit. highHz
    // must lie above lowHz, as the division by count - 1 needs two points.
    const auto count = (int) std::ceil ((e1 - e0) * pointsPerErb) + 1;
    std::vector<double> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back (erbRateToHz (e0 + (e1 - e0) * i / (count - 1)));
    return grid;
}

std::vector<double> logGrid (double lowHz, double highHz, double pointsPerOctave)
{
    const auto octaves = std::log2 (highHz / lowHz);
    // From 1000 to 16000 Hz at 24 points per octave there are 4 octaves and 97 points; point 24 is
    // 2000 Hz.
    const auto count = (int) std::ceil (octaves * pointsPerOctave) + 1;
    std::vector<double> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back (lowHz * std::pow (2.0, octaves * i / (count - 1)));
    return grid;
}

namespace
{
    double firstCrossing (const std::vector<double>& response, double relativeThreshold)
    {
        const auto magnitude = upsampledMagnitude (response);
        // Limits the search to the span of the response itself, leaving out the padding that
        // upsampledMagnitude added.
        const auto usable = response.size() * sUpsampling;
        const auto peak = *std::max_element (magnitude.begin(), magnitude.begin() + (long) usable);
        const auto threshold = peak * relativeThreshold;
        for (size_t n = 0; n < usable; ++n)
        {
            if (magnitude[n] < threshold)
                continue;
            // There is no earlier point to interpolate from. An all-zero response also ends here,
            // as its threshold is 0.
            if (n == 0)
                return 0.0;
            const auto before = magnitude[n - 1];
            // The point before lies below the threshold and this one doesn't, so the divisor is
            // positive. With threshold 0.1 and values 0.06 at 80 and 0.14 at 81, the position is
            // 80.5, or 10.0625 original samples.
            const auto position = (double) (n - 1) + (threshold - before) / (magnitude[n] - before);
            return position / sUpsampling;
        }
        return 0.0;
    }

    // One section of a Butterworth low-pass of even order, bilinear with the cut-off prewarped.
    Biquad butterworthSection (double cutoffHz, double q, double sampleRate)
    {
        // Prewarping puts the cut-off exactly at cutoffHz after the bilinear transform; it must
        // lie below half the sample rate. The gain at 0 Hz is 1.
        const auto k = std::tan (sPi * cutoffHz / sampleRate);
        const auto den = 1.0 + k / q + k * k;
        const auto b0 = k * k / den;
        return { b0, 2.0 * b0, b0, 2.0 * (k * k - 1.0) / den, (1.0 - k / q + k * k) / den };
    }
} // namespace

double onsetSamples (const std::vector<double>& response)
{
    return firstCrossing (response, sOnsetThreshold);
}

double lowPassOnsetSamples (const std::vector<double>& response, double sampleRate)
{
    // Q of the two sections of a fourth-order Butterworth: 1 / (2 cos (pi / 8)), 1 / (2 cos (3 pi / 8)).
    auto filtered = runBiquad (butterworthSection (sOnsetLowPassHz, 0.54119610014619698, sampleRate), response);
    filtered = runBiquad (butterworthSection (sOnsetLowPassHz, 1.30656296487637653, sampleRate), std::move (filtered));
    // Nothing is subtracted for delay added by the filter, so compare these onsets with each other
    // and not with those of onsetSamples.
    return firstCrossing (filtered, sLowPassOnsetThreshold);
}

std::vector<double> analysisPower (const std::vector<double>& response)
{
    return powerSpectrum (response, sAnalysisSize);
}

double spectralDistortionDb (const std::vector<double>& renderedPower, const std::vector<double>& measuredPower,
                             double sampleRate)
{
    return spectralDistortionDb (renderedPower, sampleRate, measuredPower, sampleRate);
}

double spectralDistortionDb (const std::vector<double>& renderedPower, double renderedRate,
                             const std::vector<double>& measuredPower, double measuredRate)
{
    // Both spectra are read at the same frequencies in hertz, so their sample rates and bin counts
    // may differ.
    const auto grid = logGrid (1000.0, 16000.0, 24.0);
    const auto r = smoothedLevelsDb (renderedPower, renderedRate, grid, 3.0);
    const auto m = smoothedLevelsDb (measuredPower, measuredRate, grid, 3.0);
    double mean = 0.0;
    for (size_t i = 0; i < grid.size(); ++i)
        mean += r[i] - m[i];
    // Removing the mean makes the result ignore a plain level difference: differences of 3 and 5
    // dB have mean 4 and give a distortion of 1 dB.
    mean /= (double) grid.size();
    double sum = 0.0;
    for (size_t i = 0; i < grid.size(); ++i)
        sum += (r[i] - m[i] - mean) * (r[i] - m[i] - mean);
    return std::sqrt (sum / (double) grid.size());
}

double interauralLevelDifferenceDb (const std::vector<double>& leftPower, const std::vector<double>& rightPower,
                                    double sampleRate, double centreHz)
{
    // One octave around the centre: 4000 Hz gives about 2828 to 5657 Hz. The result is positive
    // when the left side is louder.
    const auto lo = centreHz / std::sqrt (2.0), hi = centreHz * std::sqrt (2.0);
    return bandLevelDb (leftPower, sampleRate, lo, hi) - bandLevelDb (rightPower, sampleRate, lo, hi);
}

} // namespace brimsolt::tables
