#pragma once

#include <juce_core/juce_core.h>

#include "ProcessorFeatures.h"

// The fast path rests on an exhaustive check of the platform's single-precision power (the
// power-check tool), so it exists only where that check was made: x86-64 Linux with the GNU C
// library of version 2.28 or later (whose power is the one checked). Elsewhere every power is
// the C library's own.
#if BRIMSOLT_AVX2_PATHS && JUCE_LINUX && defined (__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
 #define BRIMSOLT_EXACT_POWER_PATHS 1
#else
 #define BRIMSOLT_EXACT_POWER_PATHS 0
#endif

/** Powers of ten of single-precision exponents, each the float that std::pow (10.0f, y) returns
    on this platform, bit for bit, but computed four at a time.

    The C library's power is not always the correctly rounded one; its error stays a little above
    half a unit in the last place. So 10^y is approximated in double precision (relative error
    below 6e-11, under a thousandth of a float's unit) and rounded to float only where that approximation lies
    farther than midpointMargin units from the midpoint between two floats: there the C library's
    result, however it rounds, can only be that nearest float. Near a midpoint, and for every
    exponent outside [lowestFastExponent, highestFastExponent] (a NaN included), the C library
    computes the power itself. The margin holds for every float exponent in the range; the
    power-check tool proves it by trying them all.
*/
class PowerOfTen
{
public:
    static constexpr float lowestFastExponent = -1.2f;
    static constexpr float highestFastExponent = 1.2f;

    /** Distance from a midpoint between two floats, in units of the gap between them, within
        which the C library decides the rounding. */
    static constexpr double midpointMargin = 0.0078125;

    PowerOfTen() noexcept;

    /** Writes std::pow (10.0f, exponents[i]) to results[i] for the first count values and
        returns how many of them the C library computed. */
    int compute (const float* exponents, float* results, int count) const noexcept;

    /** True when compute uses the vector approximation. */
    bool isFast() const noexcept { return fast; }

   #if BRIMSOLT_EXACT_POWER_PATHS
    /** The double-precision approximation of 10^y that the fast path rounds, for the first count
        exponents (a multiple of four); needs AVX2. For the power-check tool and the tests. */
    static void approximate (const float* exponents, double* values, int count) noexcept;
   #endif

private:
    const bool fast;
};
