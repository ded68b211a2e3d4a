#pragma once

#include "AzimuthTableLayout.h"

#include <array>
#include <complex>
#include <vector>

namespace brimsolt::tables
{
// The rate of the measured set and of the delay table's samples; the processor scales the delays
// to its own rate.
constexpr double referenceRate = 48000.0;
// The rates that one set of tables serves, from the lowest.
constexpr std::array<double, 6> supportedRates { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int numEntries = AzimuthTableLayout::numEntries;
constexpr int numBands = AzimuthTableLayout::numBands;
constexpr double crossoverHz = 1000.0;

// Limits that the processor's filter designs clamp every band to; below fullBandRate the frequency
// is also held to lowRateBandLimit times the rate.
constexpr double minGainDb = -24.0, maxGainDb = 24.0;
constexpr double minFrequencyHz = 20.0, maxFrequencyHz = 20000.0;
constexpr double fullBandRate = 44100.0, lowRateBandLimit = 0.45;
constexpr double minQ = 0.5, maxQ = 10.0;

struct Band
{
    double gainDb = 0.0;
    double frequencyHz = 1000.0;
    double q = 0.0;
};

// One ear's equaliser setting: index 0 low shelf, 1 high shelf, 2 to 21 peaks.
using Row = std::array<Band, numBands>;

enum class BandShape { lowShelf, highShelf, peak };

inline BandShape shapeOfBand (int index)
{
    return index == 0 ? BandShape::lowShelf : (index == 1 ? BandShape::highShelf : BandShape::peak);
}

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    std::complex<double> response (std::complex<double> zInverse) const;
};

// The processor's designs, evaluated in double precision; parameters are clamped to the limits above.
Biquad designLowShelf (double frequencyHz, double gainDb, double sampleRate);
Biquad designHighShelf (double frequencyHz, double gainDb, double sampleRate);
Biquad designPeak (double frequencyHz, double q, double gainDb, double sampleRate);
Biquad designBand (int index, const Band& band, double sampleRate);

// Second-order Butterworth sections of the crossover (two in cascade per path).
Biquad designButterworthLowPass (double cutoffHz, double sampleRate);
Biquad designButterworthHighPass (double cutoffHz, double sampleRate);

// The ear chain without gain and delay: low band + high band through the equaliser.
class EarChain
{
public:
    explicit EarChain (double sampleRate = referenceRate);

    std::complex<double> lowPass (std::complex<double> zInverse) const;
    std::complex<double> highPass (std::complex<double> zInverse) const;

    std::complex<double> response (const Row& row, double frequencyHz) const;

    // Impulse response of the chain for a row, then delayed by a linear-interpolating delay line.
    std::vector<double> impulseResponse (const Row& row, int length, double delaySamples = 0.0) const;

    double sampleRate() const { return rate; }

private:
    double rate;
    Biquad lp, hp;
};

// The processor's delay at a rate for a delay table figure (samples at the reference rate).
double delayAtRate (double tableDelaySamples, double sampleRate);

std::complex<double> zInverseAt (double frequencyHz, double sampleRate);
std::vector<double> runBiquad (const Biquad& section, std::vector<double> signal);
std::vector<double> applyLinearDelay (const std::vector<double>& signal, double delaySamples);

} // namespace brimsolt::tables
