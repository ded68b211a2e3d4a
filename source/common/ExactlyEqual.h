#pragma once

#include <functional>

/** Exact equality of two floating-point values, for the places where exactness is what is meant:
    a cached value that has not changed, a smoothed value that has reached its target, a fraction
    of exactly one half. A tolerance there would change the behaviour; the name says that the
    exact test is intended. std::equal_to compares without a -Wfloat-equal warning.
*/
template <typename FloatType>
constexpr bool exactlyEqual (FloatType a, FloatType b) noexcept
{
    return std::equal_to<FloatType>() (a, b);
}
