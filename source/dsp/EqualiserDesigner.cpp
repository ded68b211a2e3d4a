#include "EqualiserDesigner.h"
#include "ExactlyEqual.h"

#include "ProcessorFeatures.h"

#include <cmath>

namespace
{
constexpr float sRootTwo = 1.4142135f;
constexpr int sRenewalSteps = 32;

// Below this rate the 20 kHz limit would reach or pass half the sample rate.
constexpr float sFullBandSampleRate = 44100.0f;
constexpr float sLowRateBandLimit = 0.45f;

constexpr float limited (float value, float lowest, float highest) noexcept
{
    return value < lowest ? lowest : (highest < value ? highest : value);
}

#if BRIMSOLT_AVX2_PATHS
// Eight peaking bands at once, with the operations of the scalar design in the same order; the
// limits take the same value as the scalar selections, a NaN included.
BRIMSOLT_TARGET_AVX2 void designEightPeaks (const float* k, const float* a, const float* q, float* b0, float* b1,
                                            float* b2, float* a2) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    const auto kk = _mm256_loadu_ps (k);
    const auto k2 = _mm256_mul_ps (kk, kk);
    const auto limitedQ = _mm256_min_ps (_mm256_set1_ps (10.0f), _mm256_max_ps (_mm256_set1_ps (0.5f), _mm256_loadu_ps (q)));
    const auto inverseQ = _mm256_div_ps (one, limitedQ);
    const auto gainOverQ = _mm256_div_ps (_mm256_loadu_ps (a), limitedQ);
    const auto den = _mm256_add_ps (_mm256_add_ps (one, _mm256_mul_ps (inverseQ, kk)), k2);

    _mm256_storeu_ps (b0, _mm256_div_ps (_mm256_add_ps (_mm256_add_ps (one, _mm256_mul_ps (gainOverQ, kk)), k2), den));
    _mm256_storeu_ps (b1, _mm256_div_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), _mm256_sub_ps (k2, one)), den));
    _mm256_storeu_ps (b2, _mm256_div_ps (_mm256_add_ps (_mm256_sub_ps (one, _mm256_mul_ps (gainOverQ, kk)), k2), den));
    _mm256_storeu_ps (a2, _mm256_div_ps (_mm256_add_ps (_mm256_sub_ps (one, _mm256_mul_ps (inverseQ, kk)), k2), den));
}
#endif
} // namespace

EqualiserDesigner::EqualiserDesigner() noexcept : vectorPeaks (ProcessorFeatures::hasAvx2()) {}

//==============================================================================
void EqualiserDesigner::prepare (float sampleRate) noexcept
{
    rate = sampleRate;
    stepTangent = std::tan (juce::MathConstants<double>::pi * (double) frequencyStep / (double) sampleRate);
    valid = false;
}

int EqualiserDesigner::design (const float* leftBands, const float* rightBands) noexcept
{
    int numChanged = 0, numGains = 0;

    for (int ear = 0; ear < numEars; ++ear)
    {
        const auto* bands = ear == 0 ? leftBands : rightBands;

        for (int band = 0; band < numBands; ++band)
        {
            const auto lane = (size_t) (ear * numBands + band);
            const auto g = bands[3 * band], f = bands[3 * band + 1], bandQ = bands[3 * band + 2];

            if (valid && exactlyEqual (g, gain[lane]) && exactlyEqual (f, frequency[lane]) && exactlyEqual (bandQ, q[lane]))
                continue;

            if (! valid || ! exactlyEqual (g, gain[lane]))
            {
                gainList[(size_t) numGains] = (int) lane;
                gainExponents[(size_t) numGains++] = limited (g, -24.0f, 24.0f) / 20.0f;
            }

            if (! valid || ! exactlyEqual (f, frequency[lane]))
                followFrequency (lane, f);

            gain[lane] = g;
            frequency[lane] = f;
            q[lane] = bandQ;
            changedList[(size_t) numChanged++] = (int) lane;
        }
    }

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
    power.compute (gainExponents.data(), gainPowers.data(), numGains);

    for (size_t i = 0; i < (size_t) numGains; ++i)
        a[(size_t) gainList[i]] = gainPowers[i];
}

void EqualiserDesigner::designSections (int numChanged) noexcept
{
    int numPeaks = 0;

    for (size_t i = 0; i < (size_t) numChanged; ++i)
    {
        const auto lane = changedList[i];
        const auto band = lane % numBands;

        if (band < 2 || ! vectorPeaks)
            designSection ((size_t) lane, band);
        else
            peakList[(size_t) numPeaks++] = lane;
    }

    designListedPeaks (numPeaks);
}

void EqualiserDesigner::designListedPeaks (int numPeaks) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    for (int first = 0; first < numPeaks; first += 8)
    {
        alignas (32) float kIn[8], aIn[8], qIn[8], b0[8], b1[8], b2[8], a2[8];
        const auto count = juce::jmin (8, numPeaks - first);

        for (int i = 0; i < 8; ++i)
        {
            const auto lane = (size_t) peakList[(size_t) (first + juce::jmin (i, count - 1))];
            kIn[i] = k[lane];
            aIn[i] = a[lane];
            qIn[i] = q[lane];
        }

        designEightPeaks (kIn, aIn, qIn, b0, b1, b2, a2);

        for (int i = 0; i < count; ++i)
            sections[(size_t) peakList[(size_t) (first + i)]] = { b0[i], b1[i], b2[i], b1[i], a2[i] };
    }
   #else
    jassert (numPeaks == 0);
    juce::ignoreUnused (numPeaks);
   #endif
}

void EqualiserDesigner::followFrequency (size_t lane, float frequencyHz) noexcept
{
    const auto bandLimit = rate < sFullBandSampleRate ? sLowRateBandLimit * rate : 20000.0f;
    const auto newLimited = limited (limited (frequencyHz, 20.0f, 20000.0f), 20.0f, bandLimit);

    if (valid && exactlyEqual (newLimited, limitedFrequency[lane]))
        return;

    const auto move = (double) newLimited - (double) limitedFrequency[lane];

    if (valid && stepsSinceRenewal[lane] < sRenewalSteps - 1 && exactlyEqual (std::abs (move), (double) frequencyStep))
    {
        const auto d = move > 0.0 ? stepTangent : -stepTangent;
        tangent[lane] = (tangent[lane] + d) / (1.0 - tangent[lane] * d);
        ++stepsSinceRenewal[lane];
    }
    else
    {
        tangent[lane] = std::tan (juce::MathConstants<double>::pi * (double) newLimited / (double) rate);
        stepsSinceRenewal[lane] = 0;
    }

    limitedFrequency[lane] = newLimited;
    k[lane] = (float) tangent[lane];
}

void EqualiserDesigner::designSection (size_t i, int band) noexcept
{
    const auto kk = k[i], k2 = kk * kk, gainA = a[i];

    if (band >= 2)
    {
        const auto limitedQ = limited (q[i], 0.5f, 10.0f);
        const auto den = 1.0f + (1.0f / limitedQ) * kk + k2;
        const auto slope = 2.0f * (k2 - 1.0f) / den;
        sections[i] = { (1.0f + (gainA / limitedQ) * kk + k2) / den, slope, (1.0f - (gainA / limitedQ) * kk + k2) / den,
                        slope, (1.0f - (1.0f / limitedQ) * kk + k2) / den };
        return;
    }

    // Only the shelves need the root of A.
    const auto s = std::sqrt (gainA) * sRootTwo;
    const auto den = 1.0f + sRootTwo * kk + k2;
    const auto a1 = 2.0f * (k2 - 1.0f) / den;
    const auto a2 = (1.0f - sRootTwo * kk + k2) / den;

    if (band == 0)
        sections[i] = { (1.0f + s * kk + gainA * k2) / den, 2.0f * (gainA * k2 - 1.0f) / den, (1.0f - s * kk + gainA * k2) / den, a1, a2 };
    else
        sections[i] = { (gainA + s * kk + k2) / den, 2.0f * (k2 - gainA) / den, (gainA - s * kk + k2) / den, a1, a2 };
}
