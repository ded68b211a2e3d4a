#include "LaneEqualiserDesigner.h"

#include "ExactlyEqual.h"
#include "ProcessorFeatures.h"

#include <cmath>

namespace
{
constexpr float sRootTwo = 1.4142135f;

// Below this rate the 20 kHz limit would reach or pass half the sample rate.
constexpr float sFullBandSampleRate = 44100.0f;
constexpr float sLowRateBandLimit = 0.45f;

// Steps of the tangent's argument up to this many radians follow the addition formula (a
// smoothing step of 10 Hz is at most 0.0015 rad); there the three terms of the series for
// tan d leave less than 1e-18 absolute.
constexpr double sWidestStepRadians = 1.0 / 256.0;
constexpr double sTanSeries3 = 1.0 / 3.0;
constexpr double sTanSeries5 = 2.0 / 15.0;

// A lane's first count after a fresh tangent that was not a renewal: spread over the lanes, so
// that lanes that start moving together renew on different calls.
constexpr int32_t staggeredStart (int lane) noexcept
{
    return (int32_t) (lane * LaneEqualiserDesigner::renewalSteps / LaneEqualiserDesigner::numLanes);
}

// A bit for every lane that carries a band.
constexpr juce::uint64 sBandLanes = []
{
    juce::uint64 lanes = 0;

    for (int lane = 0; lane < LaneEqualiserDesigner::numLanes; ++lane)
        if (LaneEqualiserDesigner::carriesBand (lane))
            lanes |= (juce::uint64) 1 << lane;

    return lanes;
}();

constexpr float limited (float value, float lowest, float highest) noexcept
{
    return value < lowest ? lowest : (highest < value ? highest : value);
}

// A NaN is taken for the lowest value, so that it cannot reach the followed state.
float limitedOrLowest (float value, float lowest, float highest) noexcept
{
    return std::isnan (value) ? lowest : limited (value, lowest, highest);
}

double tangentStep (double radians) noexcept
{
    const auto x2 = radians * radians;
    return radians + radians * x2 * (sTanSeries3 + x2 * sTanSeries5);
}

#if BRIMSOLT_AVX2_PATHS
 #if defined (__GNUC__) || defined (__clang__)
  #define BRIMSOLT_LANES_INLINE __attribute__ ((always_inline, target ("avx2"))) inline
 #else
  #define BRIMSOLT_LANES_INLINE __forceinline
 #endif

BRIMSOLT_LANES_INLINE __m256d lowHalf (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_castps256_ps128 (v)); }
BRIMSOLT_LANES_INLINE __m256d highHalf (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)); }

BRIMSOLT_LANES_INLINE __m256 joined (__m256d low, __m256d high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm256_cvtpd_ps (low)), _mm256_cvtpd_ps (high), 1);
}

// Max first with the value as the first operand: a NaN gives the lowest value.
BRIMSOLT_LANES_INLINE __m256 limitedLanes (__m256 v, __m256 lowest, __m256 highest) noexcept
{
    return _mm256_min_ps (_mm256_max_ps (v, lowest), highest);
}

// One step of four tangents from the old to the new limited frequency; a lane that did not move
// steps by tan 0 = 0 and keeps its tangent exactly.
BRIMSOLT_LANES_INLINE void stepTangents (double* tangents, __m256d from, __m256d to, __m256d radiansPerHz) noexcept
{
    const auto x = _mm256_mul_pd (_mm256_sub_pd (to, from), radiansPerHz);
    const auto x2 = _mm256_mul_pd (x, x);
    const auto series = _mm256_add_pd (_mm256_set1_pd (sTanSeries3), _mm256_mul_pd (x2, _mm256_set1_pd (sTanSeries5)));
    const auto tau = _mm256_add_pd (x, _mm256_mul_pd (_mm256_mul_pd (x, x2), series));
    const auto t = _mm256_loadu_pd (tangents);
    const auto next = _mm256_div_pd (_mm256_add_pd (t, tau), _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (t, tau)));
    _mm256_storeu_pd (tangents, next);
}

// The lanes (bit i for lane i) whose followed tangent lies so near the midpoint between two
// floats that the rounding could differ from that of a fresh tangent: the followed value is off
// by far less than the margin (its relative error stays below 1e-12 between renewals, the
// margin is 2^-12 of a float's unit), so elsewhere K rounds as in a fresh design.
BRIMSOLT_LANES_INLINE int nearFloatMidpoints (__m256d values) noexcept
{
    // The 29 bits of a double's fraction below a float's place: 2^28 at the midpoint.
    constexpr auto midpoint = (int64_t) 1 << 28;
    constexpr auto margin = (int64_t) 1 << 17;
    const auto fraction = _mm256_and_si256 (_mm256_castpd_si256 (values), _mm256_set1_epi64x (2 * midpoint - 1));
    const auto fromMarginStart = _mm256_sub_epi64 (fraction, _mm256_set1_epi64x (midpoint - margin));
    const auto near = _mm256_andnot_si256 (_mm256_cmpgt_epi64 (fromMarginStart, _mm256_set1_epi64x (2 * margin)),
                                           _mm256_cmpgt_epi64 (fromMarginStart, _mm256_set1_epi64x (-1)));
    return _mm256_movemask_pd (_mm256_castsi256_pd (near));
}

// The lanes the addition formula must not serve are returned as a mask (bit i for lane i), and
// the lanes whose limited frequency moved in `movedLanes`.
BRIMSOLT_LANES_INLINE int followVector (int j, const float* frequencies, float* limitedFrequencies, double* tangents,
                                        int32_t* steps, __m256 highest, __m256 widestStep, __m256d radiansPerHz,
                                        int& movedLanes) noexcept
{
    const auto from = _mm256_loadu_ps (limitedFrequencies);
    auto to = limitedLanes (_mm256_loadu_ps (frequencies), _mm256_set1_ps (20.0f), highest);

    // The high-pass lanes keep their frequency, so they never step.
    if (j >= 4)
        to = _mm256_blend_ps (to, from, 0xc0);

    const auto moved = _mm256_castps_si256 (_mm256_cmp_ps (to, from, _CMP_NEQ_UQ));
    movedLanes = _mm256_movemask_ps (_mm256_castsi256_ps (moved));

    // Nothing moved: every tangent stays as it is.
    if (movedLanes == 0)
        return 0;

    _mm256_storeu_ps (limitedFrequencies, to);

    const auto move = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), _mm256_sub_ps (to, from));
    const auto wide = _mm256_cmp_ps (move, widestStep, _CMP_GT_OQ);
    const auto taken = _mm256_sub_epi32 (_mm256_loadu_si256 ((const __m256i*) steps), moved);
    _mm256_storeu_si256 ((__m256i*) steps, taken);
    const auto due = _mm256_cmpgt_epi32 (taken, _mm256_set1_epi32 (LaneEqualiserDesigner::renewalSteps - 1));

    stepTangents (tangents, lowHalf (from), lowHalf (to), radiansPerHz);
    stepTangents (tangents + 4, highHalf (from), highHalf (to), radiansPerHz);

    // A lane that did not move keeps a tangent that was fresh or already passed this test.
    const auto nearMidpoints = nearFloatMidpoints (_mm256_loadu_pd (tangents)) | (nearFloatMidpoints (_mm256_loadu_pd (tangents + 4)) << 4);
    return _mm256_movemask_ps (_mm256_or_ps (wide, _mm256_castsi256_ps (due))) | (nearMidpoints & movedLanes);
}

BRIMSOLT_LANES_INLINE __m256 quotient (__m256 numerator, __m256 denominator) noexcept
{
    return _mm256_div_ps (numerator, denominator);
}

// The sections of vector j with the written-out designs' operations in their order. Vectors 0
// and 1 carry the shelves in lanes 0 and 1 (the low shelf in vector 0, the high shelf in
// vector 1): their numerators and denominator replace the peak's there before the divisions.
BRIMSOLT_LANES_INLINE void designVector (int j, const LaneEqualiserDesigner::BandLanes& values, const double* tangents,
                                        const float* gainFactors, LaneEqualiserDesigner::Sections& out) noexcept
{
    const auto one = _mm256_set1_ps (1.0f), two = _mm256_set1_ps (2.0f);
    const auto gainA = _mm256_loadu_ps (gainFactors);
    const auto k = joined (_mm256_loadu_pd (tangents), _mm256_loadu_pd (tangents + 4));
    const auto k2 = _mm256_mul_ps (k, k);
    const auto q = limitedLanes (_mm256_loadu_ps (values.q + 8 * j), _mm256_set1_ps (0.5f), _mm256_set1_ps (10.0f));
    const auto inverseQK = _mm256_mul_ps (quotient (one, q), k);
    const auto gainOverQK = _mm256_mul_ps (quotient (gainA, q), k);

    auto den = _mm256_add_ps (_mm256_add_ps (one, inverseQK), k2);
    auto n0 = _mm256_add_ps (_mm256_add_ps (one, gainOverQK), k2);
    auto n1 = _mm256_mul_ps (two, _mm256_sub_ps (k2, one));
    auto n2 = _mm256_add_ps (_mm256_sub_ps (one, gainOverQK), k2);
    auto n3 = n1;
    auto n4 = _mm256_add_ps (_mm256_sub_ps (one, inverseQK), k2);

    if (j < 2)
    {
        const auto rootTwo = _mm256_set1_ps (sRootTwo);
        const auto sk = _mm256_mul_ps (_mm256_mul_ps (_mm256_sqrt_ps (gainA), rootTwo), k);
        const auto rootTwoK = _mm256_mul_ps (rootTwo, k);
        __m256 s0, s1, s2;

        if (j == 0)
        {
            const auto gainK2 = _mm256_mul_ps (gainA, k2);
            s0 = _mm256_add_ps (_mm256_add_ps (one, sk), gainK2);
            s1 = _mm256_mul_ps (two, _mm256_sub_ps (gainK2, one));
            s2 = _mm256_add_ps (_mm256_sub_ps (one, sk), gainK2);
        }
        else
        {
            s0 = _mm256_add_ps (_mm256_add_ps (gainA, sk), k2);
            s1 = _mm256_mul_ps (two, _mm256_sub_ps (k2, gainA));
            s2 = _mm256_add_ps (_mm256_sub_ps (gainA, sk), k2);
        }

        constexpr int shelfLanes = 0x03;
        den = _mm256_blend_ps (den, _mm256_add_ps (_mm256_add_ps (one, rootTwoK), k2), shelfLanes);
        n0 = _mm256_blend_ps (n0, s0, shelfLanes);
        n1 = _mm256_blend_ps (n1, s1, shelfLanes);
        n2 = _mm256_blend_ps (n2, s2, shelfLanes);
        n4 = _mm256_blend_ps (n4, _mm256_add_ps (_mm256_sub_ps (one, rootTwoK), k2), shelfLanes);
    }

    __m256 results[] = { quotient (n0, den), quotient (n1, den), quotient (n2, den), quotient (n3, den), quotient (n4, den) };
    float* targets[] = { out.b0[j], out.b1[j], out.b2[j], out.a1[j], out.a2[j] };

    for (int c = 0; c < 5; ++c)
    {
        // The high-pass lanes keep what they hold.
        if (j >= 4)
            results[c] = _mm256_blend_ps (results[c], _mm256_loadu_ps (targets[c]), 0xc0);

        _mm256_storeu_ps (targets[c], results[c]);
    }
}
// The exponents limited (G) / 20 of all lanes, in lane order, and the lanes whose gain differs
// from `designed` (every lane without it), a bit per lane. A NaN gain counts as moved and
// takes the lowest gain, as in the scalar limit.
BRIMSOLT_TARGET_AVX2 juce::uint64 gainExponentsOf (const float* gains, const float* designed, float* exponents) noexcept
{
    juce::uint64 moved = 0;

    for (int j = 0; j < LaneEqualiserDesigner::numVectors; ++j)
    {
        const auto g = _mm256_loadu_ps (gains + 8 * j);
        const auto differs = designed != nullptr ? _mm256_movemask_ps (_mm256_cmp_ps (g, _mm256_loadu_ps (designed + 8 * j), _CMP_NEQ_UQ))
                                                 : 0xff;
        moved |= (juce::uint64) (juce::uint32) differs << (8 * j);
        const auto limitedGain = limitedLanes (g, _mm256_set1_ps (-24.0f), _mm256_set1_ps (24.0f));
        _mm256_storeu_ps (exponents + 8 * j, _mm256_div_ps (limitedGain, _mm256_set1_ps (20.0f)));
    }

    return moved;
}

BRIMSOLT_TARGET_AVX2 void followAllVectors (const float* frequencies, float* limitedFrequencies, double* tangents, int32_t* steps,
                                            float highest, float widestStep, double radiansPerHz, int* fresh, int* moved) noexcept
{
    for (int j = 0; j < LaneEqualiserDesigner::numVectors; ++j)
        fresh[j] = followVector (j, frequencies + 8 * j, limitedFrequencies + 8 * j, tangents + 8 * j, steps + 8 * j,
                                 _mm256_set1_ps (highest), _mm256_set1_ps (widestStep), _mm256_set1_pd (radiansPerHz), moved[j]);
}

// The lanes (a bit per lane) whose Q differs from `designed`, which then takes the new Qs. A NaN
// counts as moved.
BRIMSOLT_TARGET_AVX2 juce::uint64 followQs (const float* qs, float* designed) noexcept
{
    juce::uint64 moved = 0;

    for (int j = 0; j < LaneEqualiserDesigner::numVectors; ++j)
    {
        const auto q = _mm256_loadu_ps (qs + 8 * j);
        const auto differs = _mm256_movemask_ps (_mm256_cmp_ps (q, _mm256_loadu_ps (designed + 8 * j), _CMP_NEQ_UQ));
        moved |= (juce::uint64) (juce::uint32) differs << (8 * j);
        _mm256_storeu_ps (designed + 8 * j, q);
    }

    return moved;
}

// Vector j is designed when a lane's bit in `moved` is set (8 bits per vector).
BRIMSOLT_TARGET_AVX2 void designMovedVectors (const LaneEqualiserDesigner::BandLanes& values, const double* tangents,
                                              const float* gainFactors, juce::uint64 moved, LaneEqualiserDesigner::Sections& out) noexcept
{
    for (int j = 0; j < LaneEqualiserDesigner::numVectors; ++j)
        if (((moved >> (8 * j)) & 0xff) != 0)
            designVector (j, values, tangents + 8 * j, gainFactors + 8 * j, out);
}
#endif
} // namespace

LaneEqualiserDesigner::LaneEqualiserDesigner() noexcept : LaneEqualiserDesigner (Engine::fastest) {}

LaneEqualiserDesigner::LaneEqualiserDesigner (Engine engine) noexcept
    : vectorised (engine == Engine::fastest && isAvailable())
{
}

bool LaneEqualiserDesigner::isAvailable() noexcept
{
    return ProcessorFeatures::hasAvx2();
}

void LaneEqualiserDesigner::prepare (float sampleRate) noexcept
{
    jassert (sampleRate > 0.0f);
    rate = sampleRate;
    highestFrequency = rate < sFullBandSampleRate ? juce::jmax (20.0f, sLowRateBandLimit * rate) : 20000.0f;
    radiansPerHz = juce::MathConstants<double>::pi / (double) rate;
    widestStep = (float) (sWidestStepRadians / radiansPerHz);
    valid = false;
}

void LaneEqualiserDesigner::design (const BandLanes& values, Sections& out) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    if (vectorised)
    {
        designVectorised (values, out);
        return;
    }
   #endif

    designPortable (values, out);
}

// A follows a lane's gain only when the gain moved. With many lanes moved, all 48 are taken at
// once; the high-pass lanes hold a gain of 0 dB. Returns the lanes whose gain moved.
juce::uint64 LaneEqualiserDesigner::followGains (const BandLanes& values) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    const auto moved = valid ? gainExponentsOf (values.gain, designedGain.data(), stagedExponents.data())
                             : gainExponentsOf (values.gain, nullptr, stagedExponents.data());
    std::copy (values.gain, values.gain + numLanes, designedGain.begin());

    if (moved == 0)
        return moved;

    if (juce::countNumberOfBits (moved) > numLanes / 3)
    {
        power.compute (stagedExponents.data(), gainFactor.data(), numLanes);
        return moved;
    }

    int numMoved = 0;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        if (((moved >> lane) & 1) != 0)
        {
            stagedExponents[(size_t) numMoved] = stagedExponents[(size_t) lane];
            movedGains[(size_t) numMoved++] = lane;
        }
    }

    power.compute (stagedExponents.data(), stagedPowers.data(), numMoved);

    for (size_t i = 0; i < (size_t) numMoved; ++i)
        gainFactor[(size_t) movedGains[i]] = stagedPowers[i];

    return moved;
   #else
    juce::ignoreUnused (values);
    return 0;
   #endif
}

// After a renewal the count starts from zero; after a first design or a wide step it starts
// staggered.
void LaneEqualiserDesigner::renewTangent (int lane) noexcept
{
    const auto i = (size_t) lane;
    tangent[i] = std::tan (juce::MathConstants<double>::pi * (double) limitedFrequency[i] / (double) rate);
    stepsTaken[i] = valid && stepsTaken[i] >= renewalSteps ? 0 : staggeredStart (lane);
}

void LaneEqualiserDesigner::designVectorised (const BandLanes& values, Sections& out) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    int fresh[numVectors], movedFrequencies[numVectors];
    followAllVectors (values.frequency, limitedFrequency.data(), tangent.data(), stepsTaken.data(), highestFrequency, widestStep,
                      radiansPerHz, fresh, movedFrequencies);

    for (int j = 0; j < numVectors; ++j)
    {
        const auto lanes = valid ? fresh[j] : (j < 4 ? 0xff : 0x3f);

        if (lanes == 0)
            continue;

        for (int l = 0; l < 8; ++l)
            if ((lanes & (1 << l)) != 0 && carriesBand (8 * j + l))
                renewTangent (8 * j + l);
    }

    // A vector none of whose bands moved keeps the sections it has in `out`; what the high-pass
    // lanes hold does not count.
    auto moved = followGains (values) | followQs (values.q, designedQ.data());

    for (int j = 0; j < numVectors; ++j)
        moved |= (juce::uint64) (juce::uint32) movedFrequencies[j] << (8 * j);

    moved &= sBandLanes;

    designMovedVectors (values, tangent.data(), gainFactor.data(), valid ? moved : ~(juce::uint64) 0, out);
    valid = true;
   #else
    juce::ignoreUnused (values, out);
   #endif
}

void LaneEqualiserDesigner::followPortable (int lane, float frequencyHz) noexcept
{
    const auto i = (size_t) lane;
    const auto to = limitedOrLowest (frequencyHz, 20.0f, highestFrequency);
    const auto from = limitedFrequency[i];
    limitedFrequency[i] = to;

    if (! exactlyEqual (to, from))
        ++stepsTaken[i];

    if (! valid || std::abs (to - from) > widestStep || stepsTaken[i] >= renewalSteps)
    {
        renewTangent (lane);
        return;
    }

    const auto t = tangent[i], tau = tangentStep (((double) to - (double) from) * radiansPerHz);
    tangent[i] = (t + tau) / (1.0 - t * tau);
}

void LaneEqualiserDesigner::designPortable (const BandLanes& values, Sections& out) noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
    {
        if (! carriesBand (lane))
            continue;

        followPortable (lane, values.frequency[lane]);

        const auto i = (size_t) lane, j = i / 8, l = i % 8;
        const auto gainA = std::pow (10.0f, limitedOrLowest (values.gain[i], -24.0f, 24.0f) / 20.0f);
        const auto kk = (float) tangent[i], k2 = kk * kk;
        const auto band = (int) (j + numVectors * (l / 2));

        if (band >= 2)
        {
            const auto limitedQ = limitedOrLowest (values.q[i], 0.5f, 10.0f);
            const auto den = 1.0f + (1.0f / limitedQ) * kk + k2;
            const auto slope = 2.0f * (k2 - 1.0f) / den;
            out.b0[j][l] = (1.0f + (gainA / limitedQ) * kk + k2) / den;
            out.b1[j][l] = slope;
            out.b2[j][l] = (1.0f - (gainA / limitedQ) * kk + k2) / den;
            out.a1[j][l] = slope;
            out.a2[j][l] = (1.0f - (1.0f / limitedQ) * kk + k2) / den;
            continue;
        }

        const auto s = std::sqrt (gainA) * sRootTwo;
        const auto den = 1.0f + sRootTwo * kk + k2;
        out.a1[j][l] = 2.0f * (k2 - 1.0f) / den;
        out.a2[j][l] = (1.0f - sRootTwo * kk + k2) / den;

        if (band == 0)
        {
            out.b0[j][l] = (1.0f + s * kk + gainA * k2) / den;
            out.b1[j][l] = 2.0f * (gainA * k2 - 1.0f) / den;
            out.b2[j][l] = (1.0f - s * kk + gainA * k2) / den;
        }
        else
        {
            out.b0[j][l] = (gainA + s * kk + k2) / den;
            out.b1[j][l] = 2.0f * (k2 - gainA) / den;
            out.b2[j][l] = (gainA - s * kk + k2) / den;
        }
    }

    valid = true;
}
