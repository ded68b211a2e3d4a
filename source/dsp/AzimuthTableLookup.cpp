/*
 * Turns the azimuth tables into interpolated values, equaliser bands and ear gains.
 * tablePositionOf decides for both lookUp and bandsAt which two entries an angle falls between, so
 * they treat the wrap at 360 degrees alike. The remaining functions apply the percentages to what
 * was read and replace non-finite band values.
 */
#include "AzimuthTableLookup.h"
#include "FiniteBits.h"

#include <cmath>

namespace AzimuthTableLookup
{
namespace
{
constexpr float sLevelDifferenceScale = 10.6f;
constexpr float sLargestBoost = 1.5f;

constexpr float sFiniteGainDb = 0.0f;
constexpr float sFiniteFrequency = 1000.0f;
constexpr float sFiniteQ = 1.0f;

float finiteOr (float value, float fallback) noexcept
{
    return isFiniteBits (value) ? value : fallback;
}

// The quieter ear's share of the louder ear's level, through the Volume's depth c: c = 0 gives 1,
// c = 1 the share itself and c = 1.5 its square.
float earGainFor (float share, float c) noexcept
{
    // Above 1 the share blends toward its square: share 0.5 at c = 1.25 gives d = 0.5 and a gain
    // of 0.375. Both formulas give the share itself at c = 1, so there is no jump.
    if (c > 1.0f)
    {
        const auto d = 2.0f * (c - 1.0f);
        return d * (share * share) + (1.0f - d) * share;
    }

    return (1.0f - c) + c * share;
}
} // namespace

TablePosition tablePositionOf (float angle) noexcept
{
    const auto x = angle * 0.5f;

    // An angle of 360 or more reads entry 0; so does one that is not a number at all, before
    // the conversions below could see it.
    if (! (x >= 0.0f && x < (float) numEntries))
        return {};

    auto lo = (unsigned int) std::floor (x);
    auto hi = (unsigned int) std::ceil (x);

    // Past the last entry the upper neighbour is entry 0: 359 degrees gives x = 179.5, so lo =
    // 179, hi = 0 and fraction 0.5. An even angle such as 90 has lo = hi = 45 and fraction 0.
    if (hi > numEntries - 1)
        hi = 0;

    auto fraction = 0.0f;

    if (lo > numEntries - 1)
        lo = 0;
    else
        fraction = x - (float) lo;

    return { (int) lo, (int) hi, fraction };
}

float lookUp (const EntryTable& table, float angle) noexcept
{
    const auto position = tablePositionOf (angle);
    return interpolate (table[(size_t) position.lo], table[(size_t) position.hi], position.fraction);
}

void rowOf (const FilterTable& table, int entry, float* row) noexcept
{
    using namespace AzimuthTableLayout;
    // Offset by the entry, so that adding a plane's start index lands on this entry's value.
    const auto* values = table.data() + entry;

    for (int k = 0; k < numBands; ++k, row += 3)
    {
        row[0] = values[gainPlane (k)];
        row[1] = values[frequencyPlane (k)];
        // The test is needed because a shelf's qPlane index is where the next band's gains begin.
        row[2] = hasQPlane (k) ? values[qPlane (k)] : 0.0f;
    }
}

// out first holds the lower entry's bands and is then blended in place, so upperRow must not
// overlap it.
void bandsAt (const FilterTable& table, float angle, float* upperRow, float* out) noexcept
{
    const auto position = tablePositionOf (angle);

    rowOf (table, position.hi, upperRow);
    rowOf (table, position.lo, out);

    for (int i = 0; i < numBandValues; ++i)
        out[i] = interpolate (out[i], upperRow[i], position.fraction);
}

void scaleBandGains (float* bands, float filterPercent) noexcept
{
    const auto depth = filterPercent * 0.01f;

    // Steps by three to touch gains only, leaving frequency and Q as they are.
    for (int i = 0; i < numBandValues; i += 3)
        bands[i] *= depth;
}

std::array<float, 2> earGains (float levelLeft, float levelRight, float volumePercent) noexcept
{
    const auto c = (float) ((double) volumePercent * 0.01);
    const auto weightLeft = 1.0f / levelLeft;
    const auto weightRight = 1.0f / levelRight;

    std::array<float, 2> share { 1.0f, 1.0f };

    // Figures of 20 and 10 give weights 0.05 and 0.1, so the left share is 0.5 and the right stays
    // 1. Equal figures leave both at 1.
    if (weightLeft <= weightRight)
        share[0] = weightLeft / weightRight;
    else
        share[1] = weightRight / weightLeft;

    const auto x = std::abs ((levelLeft - levelRight) * c) / sLevelDifferenceScale;
    const auto boost = x < 1.0f ? 1.0f + x : sLargestBoost;

    return { earGainFor (share[0], c) * boost, earGainFor (share[1], c) * boost };
}

float delayScale (float latencyPercent) noexcept
{
    return (float) ((double) latencyPercent * 0.01);
}

// Each value is tested separately, so one bad figure does not discard the rest of its band.
void keepBandsFinite (float* bands) noexcept
{
    for (int i = 0; i < numBandValues; i += 3)
    {
        bands[i] = finiteOr (bands[i], sFiniteGainDb);
        bands[i + 1] = finiteOr (bands[i + 1], sFiniteFrequency);
        bands[i + 2] = finiteOr (bands[i + 2], sFiniteQ);
    }
}
} // namespace AzimuthTableLookup
