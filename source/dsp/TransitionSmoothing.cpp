/*
 * Moves the applied values a bounded step nearer to their targets and reports whether they have
 * arrived. Band values come either packed per band, through stepBothEars and stepBands, or in
 * lanes per quantity, through stepBandLanes; both end in stepValues, except where the lanes can go
 * eight at a time. Delays, gains and mix are stepped one by one, and their arrival is asked for
 * separately with delayGainMixAtTarget. The vector and scalar routes have to choose alike, or the
 * result would depend on the processor.
 */
#include "TransitionSmoothing.h"
#include "ProcessorFeatures.h"

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
#endif

namespace TransitionSmoothing
{
namespace
{
// The steps of the packed band values: gain, frequency and Q of each band in turn.
constexpr auto sBandSteps = []
{
    std::array<float, numBandValues> steps {};

    // The array size is a multiple of three, so i + 2 stays in range in the last round.
    for (size_t i = 0; i < steps.size(); i += 3)
    {
        steps[i] = gainDbStep;
        steps[i + 1] = frequencyStep;
        steps[i + 2] = qStep;
    }

    return steps;
}();

// Repeats one step for every lane, because stepValues reads a step per value while a lane array
// holds a single quantity.
template <size_t numValues>
constexpr std::array<float, numValues> uniformSteps (float step)
{
    std::array<float, numValues> steps {};

    for (auto& s : steps)
        s = step;

    return steps;
}

constexpr auto sGainLaneSteps = uniformSteps<numBandLanes> (gainDbStep);
constexpr auto sFrequencyLaneSteps = uniformSteps<numBandLanes> (frequencyStep);
constexpr auto sQLaneSteps = uniformSteps<numBandLanes> (qStep);
} // namespace

// The vector path makes the same selections as the scalar one, a NaN included.
bool stepValues (float* values, const float* goals, const float* steps, int numValues) noexcept
{
    int i = 0;
    auto differs = false;

   #if defined (__SSE2__) || defined (_M_X64)
    // An exponent with all its bits set means infinity or NaN, which an integer comparison can
    // detect.
    const auto exponent = _mm_set1_epi32 (0x7f800000);
    const auto signBit = _mm_set1_ps (-0.0f);
    auto anyDiffers = _mm_setzero_ps();

    for (; i + 4 <= numValues; i += 4)
    {
        const auto value = _mm_loadu_ps (values + i);
        const auto goal = _mm_loadu_ps (goals + i);
        const auto step = _mm_loadu_ps (steps + i);

        // max (a, b) is a > b ? a : b and min (a, b) is a < b ? a : b, as the scalar selections.
        auto difference = _mm_sub_ps (goal, value);
        // The operand order matters: when either operand is NaN these instructions return the
        // second one, so a NaN difference passes through both limits as it does through the scalar
        // comparisons.
        difference = _mm_max_ps (_mm_xor_ps (step, signBit), difference);
        difference = _mm_min_ps (step, difference);

        const auto nonFinite = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (value), exponent), exponent));
        // A select made of and, andnot and or, since SSE2 has no blend: non-finite lanes take the
        // goal, the others the limited step. A frequency of 1000 with goal 1025 goes to 1010, 1020
        // and then 1025.
        const auto next = _mm_or_ps (_mm_and_ps (nonFinite, goal), _mm_andnot_ps (nonFinite, _mm_add_ps (value, difference)));
        _mm_storeu_ps (values + i, next);
        // This comparison is also true for NaN, so a NaN goal keeps counting as not reached.
        anyDiffers = _mm_or_ps (anyDiffers, _mm_cmpneq_ps (next, goal));
    }

    differs = _mm_movemask_ps (anyDiffers) != 0;
   #endif

    // Takes what the vectors leave over, or everything without SSE2. Of 66 packed band values, 16
    // vectors cover 64 and this loop the last two.
    for (; i < numValues; ++i)
    {
        values[i] = stepToward (values[i], goals[i], steps[i]);
        differs = differs || ! exactlyEqual (values[i], goals[i]);
    }

    return differs;
}

bool stepBands (float* bands, const float* targets) noexcept
{
    return stepValues (bands, targets, sBandSteps.data(), numBandValues);
}

// Both ears always step, even when the left one is still away.
bool stepBothEars (float* left, const float* targetLeft, float* right, const float* targetRight) noexcept
{
    // Both results are stored before they are combined, since || would skip the second call.
    // stepBands reports movement, so the answer is inverted to mean arrival.
    const auto leftMoves = stepBands (left, targetLeft);
    const auto rightMoves = stepBands (right, targetRight);
    return ! (leftMoves || rightMoves);
}

#if BRIMSOLT_AVX2_PATHS
namespace
{
// stepValues eight at a time, with the same selections; numValues is a multiple of eight.
BRIMSOLT_TARGET_AVX2 bool stepEights (float* values, const float* goals, float step, int numValues) noexcept
{
    const auto exponent = _mm256_set1_epi32 (0x7f800000);
    const auto steps = _mm256_set1_ps (step), negativeSteps = _mm256_set1_ps (-step);
    auto anyDiffers = _mm256_setzero_ps();

    // There is no scalar tail, so any other count would read and write past the end; 48 lanes take
    // six rounds.
    for (int i = 0; i < numValues; i += 8)
    {
        const auto value = _mm256_loadu_ps (values + i);
        const auto goal = _mm256_loadu_ps (goals + i);

        auto difference = _mm256_sub_ps (goal, value);
        difference = _mm256_max_ps (negativeSteps, difference);
        difference = _mm256_min_ps (steps, difference);

        const auto nonFinite = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (_mm256_castps_si256 (value), exponent), exponent));
        // The blend goes by the top bit of each lane, which the integer comparison sets together
        // with all the others.
        const auto next = _mm256_blendv_ps (_mm256_add_ps (value, difference), goal, nonFinite);
        _mm256_storeu_ps (values + i, next);
        anyDiffers = _mm256_or_ps (anyDiffers, _mm256_cmp_ps (next, goal, _CMP_NEQ_UQ));
    }

    return _mm256_movemask_ps (anyDiffers) != 0;
}

// Asked once during static initialisation. A call made before that would see false and take the
// stepValues path, which makes the same selections.
const bool sStepsInEights = ProcessorFeatures::hasAvx2();
} // namespace
#endif

bool stepBandLanes (float* gains, float* frequencies, float* qs, const float* targetGains, const float* targetFrequencies,
                    const float* targetQs) noexcept
{
    static_assert (numBandLanes % 8 == 0, "whole vectors");

   #if BRIMSOLT_AVX2_PATHS
    if (sStepsInEights)
    {
        // All three calls must run before their results are combined, or a quantity still moving
        // would hold back the ones after it.
        const auto gainsMove = stepEights (gains, targetGains, gainDbStep, numBandLanes);
        const auto frequenciesMove = stepEights (frequencies, targetFrequencies, frequencyStep, numBandLanes);
        const auto qsMove = stepEights (qs, targetQs, qStep, numBandLanes);
        return ! (gainsMove || frequenciesMove || qsMove);
    }
   #endif

    const auto gainsMove = stepValues (gains, targetGains, sGainLaneSteps.data(), numBandLanes);
    const auto frequenciesMove = stepValues (frequencies, targetFrequencies, sFrequencyLaneSteps.data(), numBandLanes);
    const auto qsMove = stepValues (qs, targetQs, sQLaneSteps.data(), numBandLanes);
    return ! (gainsMove || frequenciesMove || qsMove);
}

void stepDelayGainMix (DelayGainMix& current, const DelayGainMix& target) noexcept
{
    for (size_t ear = 0; ear < 2; ++ear)
        current.latency[ear] = stepToward (current.latency[ear], target.latency[ear], latencyStep);

    // Limiting follows the step, so a gain of 1.495 with target 2.0 reaches 1.505 and is stored as
    // 1.5, where it stays.
    for (size_t ear = 0; ear < 2; ++ear)
        current.gain[ear] = limitEarGain (stepToward (current.gain[ear], target.gain[ear], earGainStep));

    current.mix = stepToward (current.mix, target.mix, mixStep);
}

bool delayGainMixAtTarget (const DelayGainMix& current, const DelayGainMix& target) noexcept
{
    for (size_t ear = 0; ear < 2; ++ear)
    {
        if (! exactlyEqual (current.latency[ear], target.latency[ear]))
            return false;

        // Comparing with the raw target would never succeed for one outside the limits: with
        // target 2.0 the gain rests at 1.5.
        if (! exactlyEqual (current.gain[ear], limitEarGain (target.gain[ear])))
            return false;
    }

    return exactlyEqual (current.mix, target.mix);
}
} // namespace TransitionSmoothing
