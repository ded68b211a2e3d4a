#pragma once

#include <complex>
#include <vector>

namespace brimsolt::tables
{
// In-place radix-2 FFT; the size must be a power of two.
void fft (std::vector<std::complex<double>>& data, bool inverse);

// |H(k fs / size)|^2 for k = 0 .. size / 2 of a response zero-padded to size.
std::vector<double> powerSpectrum (const std::vector<double>& response, int size);

// Power averaged over the bins within +-1/(2 fraction) octave of each frequency.
std::vector<double> smoothedLevelsDb (const std::vector<double>& power, double sampleRate,
                                      const std::vector<double>& frequencies, double fraction);

// Mean power of the bins in [lowHz, highHz), in dB.
double bandLevelDb (const std::vector<double>& power, double sampleRate, double lowHz, double highHz);

// Frequencies spaced evenly on the ERB-rate scale from lowHz to highHz, pointsPerErb per band.
std::vector<double> erbGrid (double lowHz, double highHz, double pointsPerErb);

// Frequencies spaced evenly on a logarithmic scale, pointsPerOctave per octave.
std::vector<double> logGrid (double lowHz, double highHz, double pointsPerOctave);

// Arrival time in samples. The response is upsampled eight times by band-limited interpolation
// (zero-padded spectrum) and the onset is the first time its magnitude reaches -20 dB of its
// peak, refined by linear interpolation between the two upsampled points around the crossing.
double onsetSamples (const std::vector<double>& response);

// Arrival time in samples as listeners judge lateral position best: the response low-passed at
// 3 kHz (fourth-order Butterworth, causal, the same for every response at a rate) and the onset
// the first time its magnitude reaches -30 dB of its peak, upsampled and refined as above.
double lowPassOnsetSamples (const std::vector<double>& response, double sampleRate);

// Power spectrum on the analysis grid used by the comparisons below (8192 points).
std::vector<double> analysisPower (const std::vector<double>& response);

// Spectral distortion of one ear from two analysis spectra: both third-octave smoothed on a
// logarithmic grid from 1 to 16 kHz, the mean dB difference removed, then the RMS of the rest.
double spectralDistortionDb (const std::vector<double>& renderedPower, const std::vector<double>& measuredPower,
                             double sampleRate);
// The same for spectra taken at two rates.
double spectralDistortionDb (const std::vector<double>& renderedPower, double renderedRate,
                             const std::vector<double>& measuredPower, double measuredRate);

// Interaural level difference (left over right) in the octave band centred at centreHz, in dB,
// from the two ears' analysis spectra.
double interauralLevelDifferenceDb (const std::vector<double>& leftPower, const std::vector<double>& rightPower,
                                    double sampleRate, double centreHz);

} // namespace brimsolt::tables
