#pragma once

// The three equaliser designs exactly as written out, for the tests that hold our designs and
// the processing against them: K in double precision, everything else in single precision.

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>

/** b0, b1, b2, a1, a2 of band `band` (0 the low shelf, 1 the high shelf, else a peak). */
inline std::array<float, 5> writtenOutDesign (int band, float gainDb, float frequencyHz, float q, float rate)
{
    const auto gain = juce::jlimit (-24.0f, 24.0f, gainDb);
    const auto a = std::pow (10.0f, gain / 20.0f);
    const auto highest = rate < 44100.0f ? 0.45f * rate : 20000.0f;
    const auto f = juce::jlimit (20.0f, highest, juce::jlimit (20.0f, 20000.0f, frequencyHz));
    const auto kk = (float) std::tan (juce::MathConstants<double>::pi * (double) f / (double) rate);
    const auto k2 = kk * kk;
    constexpr auto r2 = 1.4142135f;

    if (band < 2)
    {
        const auto s = std::sqrt (a) * r2;
        const auto den = 1.0f + r2 * kk + k2;
        const auto a1 = 2.0f * (k2 - 1.0f) / den;
        const auto a2 = (1.0f - r2 * kk + k2) / den;

        if (band == 0)
            return { (1.0f + s * kk + a * k2) / den, 2.0f * (a * k2 - 1.0f) / den, (1.0f - s * kk + a * k2) / den, a1, a2 };

        return { (a + s * kk + k2) / den, 2.0f * (k2 - a) / den, (a - s * kk + k2) / den, a1, a2 };
    }

    const auto limitedQ = juce::jlimit (0.5f, 10.0f, q);
    const auto den = 1.0f + (1.0f / limitedQ) * kk + k2;
    const auto b1 = 2.0f * (k2 - 1.0f) / den;
    return { (1.0f + (a / limitedQ) * kk + k2) / den, b1, (1.0f - (a / limitedQ) * kk + k2) / den, b1,
             (1.0f - (1.0f / limitedQ) * kk + k2) / den };
}
