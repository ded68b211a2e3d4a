#pragma once

#include "AzimuthTableLayout.h"

#include <array>

/** Reading the three azimuth tables: where an angle falls between two entries, the interpolated
    value of the level and delay tables, the interpolated equaliser bands of the equaliser table,
    the two ears' angles for an azimuth, and the rules that turn the figures read into targets.

    Angles are table angles in degrees: entry i belongs to 2 i degrees, and an angle between 358
    and 360 degrees lies between entry 179 and entry 0. An angle outside [0, 360), or one that is
    not a number, reads entry 0.

    Bands are packed as the processor holds them: 22 bands of three floats each (gain in dB,
    frequency in Hz, Q), the two shelves first with Q 0.
*/
namespace AzimuthTableLookup
{
    constexpr int numEntries = AzimuthTableLayout::numEntries;
    constexpr int numBands = AzimuthTableLayout::numBands;
    constexpr int numBandValues = 3 * numBands;

    using EntryTable = std::array<float, numEntries>;
    using FilterTable = std::array<float, AzimuthTableLayout::filterTableSize>;

    /** The two entries an angle lies between, and how far it lies from the lower one toward the upper. */
    struct TablePosition
    {
        int lo = 0;
        int hi = 0;
        float fraction = 0.0f;
    };

    TablePosition tablePositionOf (float angle) noexcept;

    inline float interpolate (float lower, float upper, float fraction) noexcept
    {
        return lower + fraction * (upper - lower);
    }

    /** The value of a level or delay table at an angle. */
    float lookUp (const EntryTable& table, float angle) noexcept;

    /** The angle at which the left ear reads the tables: the azimuth, taken into [0, 360). */
    inline float leftEarAngle (float azimuth) noexcept { return azimuth < 0.0f ? azimuth + 360.0f : azimuth; }

    /** The right ear reads the mirrored azimuth. */
    inline float rightEarAngle (float azimuth) noexcept { return leftEarAngle (-azimuth); }

    /** Writes the packed bands of one entry into row. */
    void rowOf (const FilterTable& table, int entry, float* row) noexcept;

    /** Writes the packed bands at an angle into out, interpolated between the neighbouring
        entries; upperRow (numBandValues floats) holds the upper entry's bands meanwhile.
    */
    void bandsAt (const FilterTable& table, float angle, float* upperRow, float* out) noexcept;

    /** Multiplies the gain of every packed band by the Filter percentage / 100. */
    void scaleBandGains (float* bands, float filterPercent) noexcept;

    /** The two ears' gains from their level figures (the larger the figure, the quieter the ear)
        and the Volume percentage: the louder ear at 1 and the other at the ratio of the figures,
        deepened or flattened by the Volume, then both boosted by the level difference.
    */
    std::array<float, 2> earGains (float levelLeft, float levelRight, float volumePercent) noexcept;

    /** The factor of the table delays for a Latency percentage. */
    float delayScale (float latencyPercent) noexcept;

    /** Replaces a non-finite gain by 0 dB, frequency by the crossover's 1 kHz and Q by 1. */
    void keepBandsFinite (float* bands) noexcept;
} // namespace AzimuthTableLookup
