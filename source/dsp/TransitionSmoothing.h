#pragma once

#include "AzimuthTableLayout.h"
#include "ExactlyEqual.h"
#include "FiniteBits.h"

#include <array>

/** The smoothing of a transition: every value the processing applies moves toward its target by
    at most a fixed step per smoothing step, and the transition ends when every value has arrived.

    To step a value toward its target with the step s: d = target - current, d below -s becomes
    -s, then d above s becomes s, and current becomes current + d. A value that is not finite
    (which only a fault can leave behind) jumps to its target, so the smoothing repairs it.

    The band values of an ear are 22 bands of three packed floats each (gain in dB, frequency in
    Hz, Q); the ear delays, the ear gains and the mix step alongside them.
*/
namespace TransitionSmoothing
{
    constexpr int numBands = AzimuthTableLayout::numBands;
    constexpr int numBandValues = 3 * numBands;

    // The Q step is one unit in the last place above 0.01f.
    constexpr float gainDbStep = 0.05f;
    constexpr float frequencyStep = 10.0f;
    constexpr float qStep = 0.010000001f;
    constexpr float latencyStep = 1.0f;
    constexpr float earGainStep = 0.01f;
    constexpr float mixStep = 0.01f;
    constexpr float maxEarGain = 1.5f;

    /** The ear delays in samples, the ear gains (left, right) and the wet fraction of the mix. */
    struct DelayGainMix
    {
        std::array<float, 2> latency { 0.0f, 0.0f };
        std::array<float, 2> gain { 0.0f, 0.0f };
        float mix = 1.0f;
    };

    inline float stepToward (float current, float target, float step) noexcept
    {
        if (! isFiniteBits (current))
            return target;

        auto difference = target - current;

        if (difference < -step)
            difference = -step;

        if (difference > step)
            difference = step;

        return current + difference;
    }

    /** An applied ear gain stays within [0, maxEarGain]. */
    inline float limitEarGain (float gain) noexcept
    {
        return gain < 0.0f ? 0.0f : (maxEarGain < gain ? maxEarGain : gain);
    }

    /** values[i] = stepToward (values[i], goals[i], steps[i]) for every i; returns whether any
        value is still away from its goal afterwards.
    */
    bool stepValues (float* values, const float* goals, const float* steps, int numValues) noexcept;

    /** Steps the packed band values of one ear toward theirs; returns whether any is still away. */
    bool stepBands (float* bands, const float* targets) noexcept;

    /** Steps the packed bands of both ears; returns true when every band value has arrived. */
    bool stepBothEars (float* left, const float* targetLeft, float* right, const float* targetRight) noexcept;

    /** The band values of both ears held side by side per quantity, in numBandLanes lanes. */
    constexpr int numBandLanes = 48;

    /** Steps band values held in lanes (gains, frequencies and Qs, numBandLanes each); returns
        true when every value has arrived. */
    bool stepBandLanes (float* gains, float* frequencies, float* qs, const float* targetGains, const float* targetFrequencies,
                        const float* targetQs) noexcept;

    /** Steps the ear delays by latencyStep, the ear gains by earGainStep (then limited) and the
        mix by mixStep.
    */
    void stepDelayGainMix (DelayGainMix& current, const DelayGainMix& target) noexcept;

    /** The end test of the ear delays, gains and mix: each equal to its target, exactly, the ear
        gains to their limited targets.
    */
    bool delayGainMixAtTarget (const DelayGainMix& current, const DelayGainMix& target) noexcept;
} // namespace TransitionSmoothing
