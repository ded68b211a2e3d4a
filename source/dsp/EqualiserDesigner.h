#pragma once

#include <juce_core/juce_core.h>

#include "PowerOfTen.h"

#include <array>

/** Designs the 44 equaliser sections of both ears (22 bands per ear: a low shelf, a high shelf
    and twenty peaking bands) from their band values.

    A band is designed again only when one of its three values (gain in dB, frequency in Hz, Q)
    differs from its last design. The designs are the classic second-order low shelf, high shelf
    and peak in boost form, prewarped with K = tan (pi f / fs), with the gain limited to
    [-24, 24] dB, the frequency to [20, 20000] Hz (and below 44.1 kHz to 0.45 fs) and the Q to
    [0.5, 10]; every single-precision operation of the written-out designs is performed in the
    same order, so the sections are the same, bit for bit, as those of a fresh design, whenever
    their two inputs agree:
    - K follows the tangent's addition formula over frequency steps of exactly 10 Hz, in double
      precision, renewed with a fresh tangent every 32 steps, and is rounded once;
    - A = 10^(G / 20) is the C library's single-precision power, std::pow (10.0f, G / 20), bit
      for bit, as in a fresh design, so A always agrees. That power is not always the correctly
      rounded one, and in a low, narrow band one unit in A can move the rounding of b0 and b2,
      whose difference sets the band's response near DC; PowerOfTen gives exactly its result,
      for all the gains that moved at once.
*/
class EqualiserDesigner
{
public:
    static constexpr int numBands = 22;
    static constexpr int numEars = 2;
    static constexpr int numSections = numBands * numEars;
    static constexpr float frequencyStep = 10.0f;

    struct Section
    {
        float b0, b1, b2, a1, a2;
    };

    EqualiserDesigner() noexcept;

    /** Sets the sample rate and forgets every design, so the next call designs every band. */
    void prepare (float sampleRate) noexcept;

    /** Designs from the band values of both ears: each pointer addresses 22 bands of three
        floats (gain in dB, frequency in Hz, Q), band 0 the low shelf, band 1 the high shelf.
        Returns the number of sections designed anew; getChanged lists them. */
    int design (const float* leftBands, const float* rightBands) noexcept;

    /** The i-th section designed anew by the last call, as ear * numBands + band. */
    int getChanged (int i) const noexcept { return changedList[(size_t) i]; }

    Section getSection (int ear, int band) const noexcept { return sections[(size_t) (ear * numBands + band)]; }

private:
    void designGains (int numGains) noexcept;
    double followFrequency (size_t lane, float frequencyHz) noexcept;
    void stepTangents (int numSteps) noexcept;
    void designSections (int numChanged) noexcept;
    void designSection (size_t lane, int band) noexcept;
    void designListedPeaks (int numPeaks) noexcept;

    // Where the processor has AVX2, the tangents step four at a time and the peaking bands that
    // moved are designed eight at a time.
    const bool vectorDesigns;
    const PowerOfTen power;

    float rate = 48000.0f;
    double stepTangent = 0.0;
    bool valid = false;

    // Per band, as ear * numBands + band: the values of its last design and what came of them.
    std::array<float, (size_t) numSections> gain {}, frequency {}, q {};
    std::array<float, (size_t) numSections> limitedFrequency {}, k {}, a {};
    std::array<double, (size_t) numSections> tangent {};
    std::array<int, (size_t) numSections> stepsSinceRenewal {};
    std::array<Section, (size_t) numSections> sections {};
    std::array<int, (size_t) numSections> changedList {}, peakList {}, gainList {}, stepList {};

    // The values of the listed bands side by side, for the vector paths (padded to whole vectors).
    static constexpr size_t numStaged = 48;

    struct Staged
    {
        std::array<float, numStaged> gains {}, exponents {}, powers {}, ks {}, qs {}, b0 {}, b1 {}, b2 {}, a2 {};
        std::array<double, numStaged> tangents {}, steps {};
    };

    Staged staged;
};
