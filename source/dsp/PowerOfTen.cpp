#include "PowerOfTen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
#if BRIMSOLT_EXACT_POWER_PATHS
constexpr double sLog2Of10 = 3.321928094887362347870319429489390175864831393;

// 2^r for |r| <= 1/2, near-minimax of degree 7: relative error below 5.6e-11 (sampled densely
// against the C library's double power), under a thousandth of a float's unit, well inside the
// midpoint margin.
constexpr double sExpTwo[] = { 0.99999999995956175074,      0.6931471805568324135283,  0.2402265121349809266137,
                               0.05550410906325866611869,   0.009618025613318034249368, 0.00133334784736854152811,
                               0.0001546972921411829709348, 0.0000153037007113656939392 };

// The lanes' work is small and independent: inlined into the loops, groups of four overlap.
#define BRIMSOLT_INLINE_AVX2 __attribute__ ((always_inline, target ("avx2"))) inline

BRIMSOLT_INLINE_AVX2 __m128 fastRange (__m128 exponents) noexcept
{
    return _mm_and_ps (_mm_cmpge_ps (exponents, _mm_set1_ps (PowerOfTen::lowestFastExponent)),
                       _mm_cmple_ps (exponents, _mm_set1_ps (PowerOfTen::highestFastExponent)));
}

BRIMSOLT_INLINE_AVX2 __m256d hornerStep (__m256d sum, __m256d x, double coefficient) noexcept
{
    return _mm256_add_pd (_mm256_mul_pd (sum, x), _mm256_set1_pd (coefficient));
}

// 10^y for four exponents as 2^n 2^r, n the nearest integer to y log2 10 and r the rest, which
// is exact. Lanes outside the fast range (a mask from fastRange) compute 10^0.
BRIMSOLT_INLINE_AVX2 __m256d approximateFour (__m128 exponents, __m128 inRange) noexcept
{
    // Adding 1.5 * 2^52 rounds to an integer, which then stands in the low bits of the sum.
    const auto roundingShift = _mm256_set1_pd (6755399441055744.0);
    const auto t = _mm256_mul_pd (_mm256_cvtps_pd (_mm_and_ps (exponents, inRange)), _mm256_set1_pd (sLog2Of10));
    const auto shifted = _mm256_add_pd (t, roundingShift);
    const auto r = _mm256_sub_pd (t, _mm256_sub_pd (shifted, roundingShift));

    // The even and the odd terms as two shorter chains of Horner steps in r^2, written out.
    const auto r2 = _mm256_mul_pd (r, r);
    auto even = _mm256_set1_pd (sExpTwo[6]), odd = _mm256_set1_pd (sExpTwo[7]);
    even = hornerStep (even, r2, sExpTwo[4]);
    odd = hornerStep (odd, r2, sExpTwo[5]);
    even = hornerStep (even, r2, sExpTwo[2]);
    odd = hornerStep (odd, r2, sExpTwo[3]);
    even = hornerStep (even, r2, sExpTwo[0]);
    odd = hornerStep (odd, r2, sExpTwo[1]);
    const auto p = _mm256_add_pd (even, _mm256_mul_pd (odd, r));

    // 2^r lies in [0.7, 1.5]: n added to its exponent field scales it exactly.
    return _mm256_castsi256_pd (_mm256_add_epi64 (_mm256_castpd_si256 (p), _mm256_slli_epi64 (_mm256_castpd_si256 (shifted), 52)));
}

// Four powers; returns a mask of the lanes whose result stands (bit i for lane i).
BRIMSOLT_INLINE_AVX2 int computeFour (const float* exponents, float* results) noexcept
{
    // The 29 bits of a double's fraction below a float's place where the value lies between
    // two floats: 2^28 at the midpoint, 2^29 for one whole unit.
    constexpr auto midpoint = (int64_t) 1 << 28;
    constexpr auto margin = (int64_t) (PowerOfTen::midpointMargin * (double) ((int64_t) 1 << 29));
    static_assert (margin > 0 && margin < midpoint, "the margin is a fraction of half a unit");

    const auto y = _mm_loadu_ps (exponents);
    const auto inRange = fastRange (y);
    const auto v = approximateFour (y, inRange);
    const auto fraction = _mm256_and_si256 (_mm256_castpd_si256 (v), _mm256_set1_epi64x (2 * midpoint - 1));
    const auto fromMarginStart = _mm256_sub_epi64 (fraction, _mm256_set1_epi64x (midpoint - margin));
    const auto nearMidpoint = _mm256_andnot_si256 (_mm256_cmpgt_epi64 (fromMarginStart, _mm256_set1_epi64x (2 * margin)),
                                                   _mm256_cmpgt_epi64 (fromMarginStart, _mm256_set1_epi64x (-1)));

    _mm_storeu_ps (results, _mm256_cvtpd_ps (v));
    return ~_mm256_movemask_pd (_mm256_castsi256_pd (nearMidpoint)) & _mm_movemask_ps (inRange);
}

// All groups of four first, then the C library for the lanes it decides.
BRIMSOLT_TARGET_AVX2 int computeFast (const float* exponents, float* results, int count) noexcept
{
    constexpr int groupsPerPass = 16;
    int fallbacks = 0;

    for (int first = 0; first < count; first += 4 * groupsPerPass)
    {
        const auto numValues = std::min (count - first, 4 * groupsPerPass);
        const auto numWhole = numValues / 4;
        int clear[groupsPerPass + 1];

        for (int g = 0; g < numWhole; ++g)
            clear[g] = computeFour (exponents + first + 4 * g, results + first + 4 * g);

        if (numValues > 4 * numWhole)
        {
            float tailExponents[4] {}, tailResults[4] {};
            std::copy (exponents + first + 4 * numWhole, exponents + first + numValues, tailExponents);
            clear[numWhole] = computeFour (tailExponents, tailResults);
            std::copy (tailResults, tailResults + (numValues - 4 * numWhole), results + first + 4 * numWhole);
        }

        for (int g = 0; 4 * g < numValues; ++g)
        {
            if (clear[g] == 0xf)
                continue;

            for (int i = 4 * g; i < std::min (numValues, 4 * g + 4); ++i)
            {
                if ((clear[g] & (1 << (i - 4 * g))) == 0)
                {
                    results[first + i] = std::pow (10.0f, exponents[first + i]);
                    ++fallbacks;
                }
            }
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
