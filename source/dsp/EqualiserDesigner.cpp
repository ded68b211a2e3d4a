#include "EqualiserDesigner.h"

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
} // namespace

//==============================================================================
void EqualiserDesigner::prepare (float sampleRate) noexcept
{
    rate = sampleRate;
    stepTangent = std::tan (juce::MathConstants<double>::pi * (double) frequencyStep / (double) sampleRate);
    valid = false;
}

EqualiserDesigner::Section EqualiserDesigner::getSection (int ear, int band) const noexcept
{
    return sections[(size_t) (ear * numBands + band)];
}

int EqualiserDesigner::design (const float* leftBands, const float* rightBands) noexcept
{
    int numChanged = 0;

    for (int ear = 0; ear < numEars; ++ear)
    {
        const auto* bands = ear == 0 ? leftBands : rightBands;

        for (int band = 0; band < numBands; ++band)
        {
            const auto lane = (size_t) (ear * numBands + band);
            const auto g = bands[3 * band], f = bands[3 * band + 1], bandQ = bands[3 * band + 2];

            if (valid && g == gain[lane] && f == frequency[lane] && bandQ == q[lane])
                continue;

            if (! valid || g != gain[lane])
                designGain (lane, g);

            if (! valid || f != frequency[lane])
                followFrequency (lane, f);

            gain[lane] = g;
            frequency[lane] = f;
            q[lane] = bandQ;
            designSection (lane, band);
            changedList[(size_t) numChanged++] = (int) lane;
        }
    }

    valid = true;
    return numChanged;
}

// The power comes from the C library, as in a fresh design: its result is not always the
// correctly rounded one, and one unit in A shows in the output of a steep band.
void EqualiserDesigner::designGain (size_t lane, float gainDb) noexcept
{
    a[lane] = std::pow (10.0f, limited (gainDb, -24.0f, 24.0f) / 20.0f);
    rootA[lane] = std::sqrt (a[lane]);
}

void EqualiserDesigner::followFrequency (size_t lane, float frequencyHz) noexcept
{
    const auto bandLimit = rate < sFullBandSampleRate ? sLowRateBandLimit * rate : 20000.0f;
    const auto newLimited = limited (limited (frequencyHz, 20.0f, 20000.0f), 20.0f, bandLimit);

    if (valid && newLimited == limitedFrequency[lane])
        return;

    const auto move = (double) newLimited - (double) limitedFrequency[lane];

    if (valid && stepsSinceRenewal[lane] < sRenewalSteps - 1 && std::abs (move) == (double) frequencyStep)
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

    const auto s = rootA[i] * sRootTwo;
    const auto den = 1.0f + sRootTwo * kk + k2;
    const auto a1 = 2.0f * (k2 - 1.0f) / den;
    const auto a2 = (1.0f - sRootTwo * kk + k2) / den;

    if (band == 0)
        sections[i] = { (1.0f + s * kk + gainA * k2) / den, 2.0f * (gainA * k2 - 1.0f) / den, (1.0f - s * kk + gainA * k2) / den, a1, a2 };
    else
        sections[i] = { (gainA + s * kk + k2) / den, 2.0f * (k2 - gainA) / den, (gainA - s * kk + k2) / den, a1, a2 };
}
