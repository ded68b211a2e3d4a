#pragma once

#include <cstdint>
#include <cstring>

/** True unless the value is a NaN or an infinity (all exponent bits set). Tested on the bits, so
    that it holds whatever the floating-point options of the build.
*/
inline bool isFiniteBits (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return (bits & 0x7f800000u) != 0x7f800000u;
}
