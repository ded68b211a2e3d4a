#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

/** The prewarped frequency K = tan (pi f / fs) of one equaliser band, in double precision and
    handed out in single precision, followed while the smoothing moves f.

    While f moves by exactly one frequency step s per smoothing step, the next tangent follows
    from the addition formula tan (x + d) = (tan x + tan d) / (1 - tan x tan d), with tan d the
    tangent of pi s / fs made once; any other move, and every `renewalSteps`-th step, computes
    the tangent afresh. Each step of the formula adds a few units in the last place of a double,
    so after at most `renewalSteps` steps the tangent differs from a fresh one by about 1e-14 of
    its value, far below the half unit in the last place of a float that decides the rounding:
    the single-precision K equals a fresh design's except where a fresh tangent lies within that
    distance of a rounding boundary, and then by one unit.
*/
class PrewarpTangent
{
public:
    static constexpr int renewalSteps = 32;

    /** tan (pi step / fs), the tangent of one frequency step at a sample rate. */
    static double stepTangentFor (float step, float sampleRate) noexcept
    {
        return exactTangent (step, sampleRate);
    }

    /** Forgets the band, so that the next move computes afresh. */
    void invalidate() noexcept { valid = false; }

    /** K for the band's frequency (already limited to the design's range). */
    float moveTo (float frequency, float sampleRate, float step, double stepTangent) noexcept
    {
        if (valid && frequency == lastFrequency)
            return (float) tangent;

        const auto move = (double) frequency - (double) lastFrequency;

        if (valid && stepsSinceRenewal < renewalSteps - 1 && std::abs (move) == (double) step)
        {
            const auto d = move > 0.0 ? stepTangent : -stepTangent;
            tangent = (tangent + d) / (1.0 - tangent * d);
            ++stepsSinceRenewal;
        }
        else
        {
            tangent = exactTangent (frequency, sampleRate);
            stepsSinceRenewal = 0;
        }

        lastFrequency = frequency;
        valid = true;
        return (float) tangent;
    }

private:
    static double exactTangent (float frequency, float sampleRate) noexcept
    {
        return std::tan (juce::MathConstants<double>::pi * (double) frequency / (double) sampleRate);
    }

    double tangent = 0.0;
    float lastFrequency = 0.0f;
    int stepsSinceRenewal = 0;
    bool valid = false;
};
