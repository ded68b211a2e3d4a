#pragma once

#include <cstdint>
#include <cstring>

/** The bits of a float, and the float of some bits. */
inline std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** True unless the value is a NaN or an infinity (all exponent bits set). Tested on the bits, so
    that it holds whatever the floating-point options of the build.
*/
inline bool isFiniteBits (float value) noexcept
{
    return (bitsOf (value) & 0x7f800000u) != 0x7f800000u;
}
