#include "PowerOfTen.h"

#include <cmath>

namespace
{
#if BRIMSOLT_EXACT_POWER_PATHS
constexpr double sLog2Of10 = 3.321928094887362347870319429489390175864831393;

// 2^r = e^(r ln 2) for |r| <= 1/2: the Taylor coefficients (ln 2)^k / k!. After degree 12 the
// series leaves less than 2e-16 relative.
constexpr double sExpTwo[] = {
    1.0000000000000000000000000e+0,
    6.9314718055994530941723212e-1,
    2.4022650695910071233355126e-1,
    5.5504108664821579953142264e-2,
    9.6181291076284771619790716e-3,
    1.3333558146428443423412222e-3,
    1.5403530393381609954437097e-4,
    1.5252733804059840280025439e-5,
    1.3215486790144309488403758e-6,
    1.0178086009239699727490008e-7,
    7.0549116208011233298753922e-9,
    4.4455382718708114975964086e-10,
    2.5678435993488205141994802e-11,
};

BRIMSOLT_TARGET_AVX2 __m128 fastRange (__m128 exponents) noexcept
{
    return _mm_and_ps (_mm_cmpge_ps (exponents, _mm_set1_ps (PowerOfTen::lowestFastExponent)),
                       _mm_cmple_ps (exponents, _mm_set1_ps (PowerOfTen::highestFastExponent)));
}

// 10^y for four exponents as 2^n 2^r, n the nearest integer to y log2 10; r = y log2 10 - n is
// exact. Lanes outside the fast range (a mask from fastRange) compute 10^0.
BRIMSOLT_TARGET_AVX2 __m256d approximateFour (__m128 exponents, __m128 inRange) noexcept
{
    const auto wideRange = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_castps_si128 (inRange)));
    const auto y = _mm256_and_pd (_mm256_cvtps_pd (exponents), wideRange);
    const auto t = _mm256_mul_pd (y, _mm256_set1_pd (sLog2Of10));
    const auto n = _mm256_round_pd (t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const auto r = _mm256_sub_pd (t, n);

    auto p = _mm256_set1_pd (sExpTwo[12]);

    for (int k = 11; k >= 0; --k)
        p = _mm256_add_pd (_mm256_mul_pd (p, r), _mm256_set1_pd (sExpTwo[k]));

    const auto biased = _mm256_add_epi64 (_mm256_cvtepi32_epi64 (_mm256_cvtpd_epi32 (n)), _mm256_set1_epi64x (1023));
    return _mm256_mul_pd (p, _mm256_castsi256_pd (_mm256_slli_epi64 (biased, 52)));
}

// Four powers; returns a mask of the lanes the C library must compute (bit i for lane i).
BRIMSOLT_TARGET_AVX2 int computeFour (const float* exponents, float* results) noexcept
{
    const auto y = _mm_loadu_ps (exponents);
    const auto inRange = fastRange (y);
    const auto v = approximateFour (y, inRange);
    const auto nearest = _mm256_cvtpd_ps (v);
    const auto nearestBits = _mm_castps_si128 (nearest);
    const auto below = _mm256_cvtps_pd (_mm_castsi128_ps (_mm_sub_epi32 (nearestBits, _mm_set1_epi32 (1))));
    const auto above = _mm256_cvtps_pd (_mm_castsi128_ps (_mm_add_epi32 (nearestBits, _mm_set1_epi32 (1))));

    // The distance from the nearest float and the gap to the neighbour on v's side (the two
    // differ where the nearest float is a power of two) are exact.
    const auto nearestWide = _mm256_cvtps_pd (nearest);
    const auto difference = _mm256_sub_pd (v, nearestWide);
    const auto gap = _mm256_blendv_pd (_mm256_sub_pd (nearestWide, below), _mm256_sub_pd (above, nearestWide), _mm256_cmp_pd (difference, _mm256_setzero_pd(), _CMP_GT_OQ));
    const auto distance = _mm256_andnot_pd (_mm256_set1_pd (-0.0), difference);
    const auto clear = _mm256_cmp_pd (distance, _mm256_mul_pd (gap, _mm256_set1_pd (0.5 - PowerOfTen::midpointMargin)), _CMP_LT_OQ);

    _mm_storeu_ps (results, nearest);
    return _mm256_movemask_pd (clear) & _mm_movemask_ps (inRange);
}

BRIMSOLT_TARGET_AVX2 int computeFast (const float* exponents, float* results, int count) noexcept
{
    int fallbacks = 0, first = 0;

    for (; first + 4 <= count; first += 4)
    {
        const auto clear = computeFour (exponents + first, results + first);

        if (clear == 0xf)
            continue;

        for (int i = 0; i < 4; ++i)
        {
            if ((clear & (1 << i)) == 0)
            {
                results[first + i] = std::pow (10.0f, exponents[first + i]);
                ++fallbacks;
            }
        }
    }

    if (first == count)
        return fallbacks;

    float tailExponents[4] {}, tailResults[4] {};

    for (int i = first; i < count; ++i)
        tailExponents[i - first] = exponents[i];

    const auto clear = computeFour (tailExponents, tailResults);

    for (int i = first; i < count; ++i)
    {
        if ((clear & (1 << (i - first))) != 0)
        {
            results[i] = tailResults[i - first];
        }
        else
        {
            results[i] = std::pow (10.0f, exponents[i]);
            ++fallbacks;
        }
    }

    return fallbacks;
}
#endif
} // namespace

PowerOfTen::PowerOfTen() noexcept : fast (BRIMSOLT_EXACT_POWER_PATHS && ProcessorFeatures::hasAvx2()) {}

int PowerOfTen::compute (const float* exponents, float* results, int count) const noexcept
{
   #if BRIMSOLT_EXACT_POWER_PATHS
    if (fast)
        return computeFast (exponents, results, count);
   #endif

    for (int i = 0; i < count; ++i)
        results[i] = std::pow (10.0f, exponents[i]);

    return count;
}

#if BRIMSOLT_EXACT_POWER_PATHS
BRIMSOLT_TARGET_AVX2 void PowerOfTen::approximate (const float* exponents, double* values, int count) noexcept
{
    jassert (count % 4 == 0);

    for (int first = 0; first + 4 <= count; first += 4)
    {
        const auto y = _mm_loadu_ps (exponents + first);
        _mm256_storeu_pd (values + first, approximateFour (y, fastRange (y)));
    }
}
#endif
