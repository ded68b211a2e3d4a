/*
 * Turns gain, frequency and Q triples into second-order section coefficients, redoing work only
 * for bands whose values differ from the last call. A call to design compares the triples, fills
 * index lists of what moved, then brings the tangents (k) and gain factors (a) up to date before
 * any section is computed from them. Listed values are gathered into the staged arrays, processed
 * side by side and scattered back by lane. The staged arrays are scratch space that later stages
 * overwrite, so results must reach the per-lane arrays first. After prepare, the next design call
 * ignores all remembered values.
 */
#include "EqualiserDesigner.h"
#include "ExactlyEqual.h"

#include "ProcessorFeatures.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float sRootTwo = 1.4142135f;
// After a fresh tangent, up to 31 moves use the addition formula and the 32nd computes a fresh
// one, which bounds the rounding error that can build up.
constexpr int sRenewalSteps = 32;

// Below this rate the 20 kHz limit would reach or pass half the sample rate.
constexpr float sFullBandSampleRate = 44100.0f;
// As a share of the sample rate: at 32000 Hz the highest design frequency is 14400 Hz.
constexpr float sLowRateBandLimit = 0.45f;

constexpr float limited (float value, float lowest, float highest) noexcept
{
    // A NaN fails both comparisons and comes back unchanged; the vector limits have to match this.
    return value < lowest ? lowest : (highest < value ? highest : value);
}

#if BRIMSOLT_AVX2_PATHS
// The gain exponents limited (G) / 20 in single precision, eight at a time; count is a multiple
// of eight. The limits take the same value as the scalar selections, a NaN included.
BRIMSOLT_TARGET_AVX2 void gainExponentsOf (const float* gains, float* exponents, int count) noexcept
{
    for (int i = 0; i < count; i += 8)
    {
        // The value must stay the second operand: max and min return their second operand when
        // either one is NaN, so a NaN passes through as it does in limited.
        const auto g = _mm256_min_ps (_mm256_set1_ps (24.0f), _mm256_max_ps (_mm256_set1_ps (-24.0f), _mm256_loadu_ps (gains + i)));
        _mm256_storeu_ps (exponents + i, _mm256_div_ps (g, _mm256_set1_ps (20.0f)));
    }
}

// Steps of the tangent with the scalar step's double-precision operations, and their
// single-precision roundings, four at a time; count is a multiple of four.
BRIMSOLT_TARGET_AVX2 void stepTangentsOf (const double* from, const double* steps, double* to, float* toK, int count) noexcept
{
    for (int i = 0; i < count; i += 4)
    {
        // Both inputs are loaded before anything is stored, so from and to may be the same array,
        // as they are in the call from stepTangents.
        const auto t = _mm256_loadu_pd (from + i), d = _mm256_loadu_pd (steps + i);
        const auto next = _mm256_div_pd (_mm256_add_pd (t, d), _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (t, d)));
        _mm256_storeu_pd (to + i, next);
        _mm_storeu_ps (toK + i, _mm256_cvtpd_ps (next));
    }
}

// Peaking bands eight at a time, with the operations of the scalar design in the same order;
// count is a multiple of eight. The limits take the same value as the scalar selections, a NaN
// included.
BRIMSOLT_TARGET_AVX2 void designPeaksOf (const float* k, const float* a, const float* q, float* b0, float* b1,
                                         float* b2, float* a2, int count) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);

    for (int i = 0; i < count; i += 8)
    {
        const auto kk = _mm256_loadu_ps (k + i);
        const auto k2 = _mm256_mul_ps (kk, kk);
        const auto limitedQ = _mm256_min_ps (_mm256_set1_ps (10.0f), _mm256_max_ps (_mm256_set1_ps (0.5f), _mm256_loadu_ps (q + i)));
        const auto inverseQ = _mm256_div_ps (one, limitedQ);
        const auto gainOverQ = _mm256_div_ps (_mm256_loadu_ps (a + i), limitedQ);
        // The sum is grouped as (1 + K / Q) + K^2, as in the scalar expression; float addition is
        // not associative, so another grouping could change the last bit.
        const auto den = _mm256_add_ps (_mm256_add_ps (one, _mm256_mul_ps (inverseQ, kk)), k2);

        _mm256_storeu_ps (b0 + i, _mm256_div_ps (_mm256_add_ps (_mm256_add_ps (one, _mm256_mul_ps (gainOverQ, kk)), k2), den));
        // This value also serves as a1, since a peak's b1 and a1 are equal; that is why there is
        // no a1 output.
        _mm256_storeu_ps (b1 + i, _mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), _mm256_sub_ps (k2, one)), den));
        _mm256_storeu_ps (b2 + i, _mm256_div_ps (_mm256_add_ps (_mm256_sub_ps (one, _mm256_mul_ps (gainOverQ, kk)), k2), den));
        _mm256_storeu_ps (a2 + i, _mm256_div_ps (_mm256_add_ps (_mm256_sub_ps (one, _mm256_mul_ps (inverseQ, kk)), k2), den));
    }
}

int roundedUp (int count, int multiple) noexcept
{
    // With a multiple of 8, a count of 5 gives 8, 0 stays 0, and all 44 sections give 48, which is
    // exactly the size of the staged arrays.
    return (count + multiple - 1) / multiple * multiple;
}
#endif
} // namespace

EqualiserDesigner::EqualiserDesigner() noexcept : vectorDesigns (ProcessorFeatures::hasAvx2()) {}

//==============================================================================
void EqualiserDesigner::prepare (float sampleRate) noexcept
{
    rate = sampleRate;
    // The tangent of one frequencyStep depends on the rate, so it has to be recomputed here along
    // with the forgotten designs.
    stepTangent = std::tan (juce::MathConstants<double>::pi * (double) frequencyStep / (double) sampleRate);
    valid = false;
}

int EqualiserDesigner::design (const float* leftBands, const float* rightBands) noexcept
{
    int numChanged = 0, numGains = 0, numSteps = 0;

    for (int ear = 0; ear < numEars; ++ear)
    {
        const auto* bands = ear == 0 ? leftBands : rightBands;

        for (int band = 0; band < numBands; ++band)
        {
            // Band 3 of the second ear, for example, is lane 1 * 22 + 3 = 25.
            const auto lane = (size_t) (ear * numBands + band);
            const auto g = bands[3 * band], f = bands[3 * band + 1], bandQ = bands[3 * band + 2];

            if (valid && exactlyEqual (g, gain[lane]) && exactlyEqual (f, frequency[lane]) && exactlyEqual (bandQ, q[lane]))
                continue;

            // Gain and frequency are listed separately, so a band whose Q alone moved is
            // redesigned with the a and k it already has.
            if (! valid || ! exactlyEqual (g, gain[lane]))
            {
                gainList[(size_t) numGains] = (int) lane;
                staged.gains[(size_t) numGains++] = g;
            }

            if (! valid || ! exactlyEqual (f, frequency[lane]))
            {
                const auto step = followFrequency (lane, f);

                // Zero means that k is already right, either unchanged or freshly computed; any
                // other value is a step still to be applied by stepTangents.
                if (! exactlyEqual (step, 0.0))
                {
                    stepList[(size_t) numSteps] = (int) lane;
                    staged.steps[(size_t) numSteps++] = step;
                }
            }

            gain[lane] = g;
            frequency[lane] = f;
            q[lane] = bandQ;
            changedList[(size_t) numChanged++] = (int) lane;
        }
    }

    // The sections read k and a, so both must be finished before designSections runs. It also
    // reuses staged.ks and staged.powers, whose contents have been copied out by then.
    stepTangents (numSteps);
    designGains (numGains);
    designSections (numChanged);
    valid = true;
    return numChanged;
}

// A = 10^(G / 20) for all listed gains at once; the powers are the C library's, bit for bit, as
// in a fresh design: its result is not always the correctly rounded one, and one unit in A shows
// in the output of a steep band.
void EqualiserDesigner::designGains (int numGains) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    if (vectorDesigns)
    {
        const auto padded = roundedUp (numGains, 8);
        // The padding only fills the last vector; the power and the copy back use numGains, so its
        // results go no further.
        std::fill (staged.gains.begin() + numGains, staged.gains.begin() + padded, 0.0f);
        gainExponentsOf (staged.gains.data(), staged.exponents.data(), padded);
    }
    else
   #endif
    {
        for (size_t i = 0; i < (size_t) numGains; ++i)
            staged.exponents[i] = limited (staged.gains[i], -24.0f, 24.0f) / 20.0f;
    }

    power.compute (staged.exponents.data(), staged.powers.data(), numGains);

    for (size_t i = 0; i < (size_t) numGains; ++i)
        a[(size_t) gainList[i]] = staged.powers[i];
}

void EqualiserDesigner::designSections (int numChanged) noexcept
{
    int numPeaks = 0;

    for (size_t i = 0; i < (size_t) numChanged; ++i)
    {
        const auto lane = changedList[i];
        const auto band = lane % numBands;

        // The shelves take the scalar path even with AVX2, as designPeaksOf knows only the peak
        // formulas.
        if (band < 2 || ! vectorDesigns)
            designSection ((size_t) lane, band);
        else
            peakList[(size_t) numPeaks++] = lane;
    }

    designListedPeaks (numPeaks);
}

void EqualiserDesigner::designListedPeaks (int numPeaks) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    const auto padded = roundedUp (numPeaks, 8);

    for (size_t i = 0; i < (size_t) padded; ++i)
    {
        // Spare places repeat the last listed lane: with 5 peaks, places 5 to 7 reuse the fifth.
        // With no peaks, padded is 0 and the loop body, where numPeaks - 1 would wrap, does not
        // run.
        const auto lane = (size_t) peakList[juce::jmin (i, (size_t) numPeaks - 1)];
        staged.ks[i] = k[lane];
        staged.powers[i] = a[lane];
        staged.qs[i] = q[lane];
    }

    designPeaksOf (staged.ks.data(), staged.powers.data(), staged.qs.data(), staged.b0.data(), staged.b1.data(), staged.b2.data(),
                   staged.a2.data(), padded);

    for (size_t i = 0; i < (size_t) numPeaks; ++i)
        sections[(size_t) peakList[i]] = { staged.b0[i], staged.b1[i], staged.b2[i], staged.b1[i], staged.a2[i] };
   #else
    jassert (numPeaks == 0);
    juce::ignoreUnused (numPeaks);
   #endif
}

double EqualiserDesigner::followFrequency (size_t lane, float frequencyHz) noexcept
{
    const auto bandLimit = rate < sFullBandSampleRate ? sLowRateBandLimit * rate : 20000.0f;
    const auto newLimited = limited (limited (frequencyHz, 20.0f, 20000.0f), 20.0f, bandLimit);

    // Different requests can limit to the same frequency, such as 20500 and 21000 Hz at 48 kHz;
    // the tangent then stays as it is.
    if (valid && exactlyEqual (newLimited, limitedFrequency[lane]))
        return 0.0;

    const auto move = (double) newLimited - (double) limitedFrequency[lane];
    limitedFrequency[lane] = newLimited;

    // The move is measured after limiting: from 19995 to 20005 Hz at 48 kHz it is 5 Hz, not 10, so
    // the tangent is computed afresh.
    if (valid && stepsSinceRenewal[lane] < sRenewalSteps - 1 && exactlyEqual (std::abs (move), (double) frequencyStep))
    {
        ++stepsSinceRenewal[lane];
        // The tangent is odd, so a step down uses the same value negated.
        return move > 0.0 ? stepTangent : -stepTangent;
    }

    tangent[lane] = std::tan (juce::MathConstants<double>::pi * (double) newLimited / (double) rate);
    stepsSinceRenewal[lane] = 0;
    k[lane] = (float) tangent[lane];
    return 0.0;
}

// The tangent's addition formula, tan (x + s) = (tan x + tan s) / (1 - tan x tan s), for the
// listed lanes, four at a time where the processor has AVX2.
void EqualiserDesigner::stepTangents (int numSteps) noexcept
{
    for (size_t i = 0; i < (size_t) numSteps; ++i)
        staged.tangents[i] = tangent[(size_t) stepList[i]];

   #if BRIMSOLT_AVX2_PATHS
    if (vectorDesigns)
    {
        const auto padded = roundedUp (numSteps, 4);
        std::fill (staged.tangents.begin() + numSteps, staged.tangents.begin() + padded, 0.0);
        // Zero tangents and zero steps make the spare places compute 0 / 1, so they stay finite.
        std::fill (staged.steps.begin() + numSteps, staged.steps.begin() + padded, 0.0);
        stepTangentsOf (staged.tangents.data(), staged.steps.data(), staged.tangents.data(), staged.ks.data(), padded);
    }
    else
   #endif
    {
        for (size_t i = 0; i < (size_t) numSteps; ++i)
        {
            const auto t = staged.tangents[i], d = staged.steps[i];
            staged.tangents[i] = (t + d) / (1.0 - t * d);
            // Only k is rounded to single precision; the running tangent stays double, so this
            // rounding does not feed into later steps.
            staged.ks[i] = (float) staged.tangents[i];
        }
    }

    for (size_t i = 0; i < (size_t) numSteps; ++i)
    {
        const auto lane = (size_t) stepList[i];
        tangent[lane] = staged.tangents[i];
        k[lane] = staged.ks[i];
    }
}

void EqualiserDesigner::designSection (size_t i, int band) noexcept
{
    const auto kk = k[i], k2 = kk * kk, gainA = a[i];

    if (band >= 2)
    {
        const auto limitedQ = limited (q[i], 0.5f, 10.0f);
        // At 0 dB, A is 1 and the numerator terms equal the denominator's: b0 becomes 1, b1 equals
        // a1 and b2 equals a2, so the section passes its input unchanged.
        const auto den = 1.0f + (1.0f / limitedQ) * kk + k2;
        const auto slope = 2.0f * (k2 - 1.0f) / den;
        sections[i] = { (1.0f + (gainA / limitedQ) * kk + k2) / den, slope, (1.0f - (gainA / limitedQ) * kk + k2) / den,
                        slope, (1.0f - (1.0f / limitedQ) * kk + k2) / den };
        return;
    }

    // Only the shelves need the root of A.
    const auto s = std::sqrt (gainA) * sRootTwo;
    // Both shelves share this denominator, which is free of A; the gain acts through the
    // numerators alone.
    const auto den = 1.0f + sRootTwo * kk + k2;
    const auto a1 = 2.0f * (k2 - 1.0f) / den;
    const auto a2 = (1.0f - sRootTwo * kk + k2) / den;

    // The low shelf scales the K^2 terms by A, giving a gain of A at DC and 1 at half the sample
    // rate; the high shelf scales the constant terms instead, which swaps the two ends. At +20 dB,
    // A is 10.
    if (band == 0)
        sections[i] = { (1.0f + s * kk + gainA * k2) / den, 2.0f * (gainA * k2 - 1.0f) / den, (1.0f - s * kk + gainA * k2) / den, a1, a2 };
    else
        sections[i] = { (gainA + s * kk + k2) / den, 2.0f * (k2 - gainA) / den, (gainA - s * kk + k2) / den, a1, a2 };
}
