#pragma once

/** The layout of the three azimuth tables: filter.bin, volume.bin and latency.bin.

    Every table has one value per entry, entry i belonging to the table angle 2 i degrees, so the
    entries cover 0 to 358 degrees and 360 is entry 0 again. The equaliser table holds its bands
    plane by plane: for each band its gains, then its frequencies, then (peaking bands only) its Q
    values, each plane one value per entry. Bands 0 and 1 are the low and high shelf, which have
    no Q plane; bands 2 to 21 are peaking bands.

    Plain constants and index arithmetic, free of the framework, so that the processor, the table
    generator, the tests and the benchmarks all read the one layout.
*/
namespace AzimuthTableLayout
{
    constexpr int numEntries = 180;
    constexpr float degreesPerEntry = 2.0f;
    constexpr int numBands = 22;
    constexpr int numShelves = 2;

    /** Values in the volume and latency tables, and in each plane of the equaliser table. */
    constexpr int planeSize = numEntries;

    /** Floats in the equaliser table: two planes per shelf, three per peaking band. */
    constexpr int filterTableSize = (2 * numShelves + 3 * (numBands - numShelves)) * planeSize;

    constexpr bool hasQPlane (int band) noexcept { return band >= numShelves; }

    /** Float index of the first value of a band's gain plane; its frequency and Q planes follow. */
    constexpr int gainPlane (int band) noexcept
    {
        return band < numShelves ? 2 * planeSize * band
                                 : 2 * planeSize * numShelves + 3 * planeSize * (band - numShelves);
    }

    constexpr int frequencyPlane (int band) noexcept { return gainPlane (band) + planeSize; }
    constexpr int qPlane (int band) noexcept { return gainPlane (band) + 2 * planeSize; }

    static_assert (filterTableSize == 11520, "filter.bin holds 46080 bytes");
    static_assert (gainPlane (1) == 360 && gainPlane (2) == 720 && qPlane (21) == filterTableSize - planeSize,
                   "planes follow one another without gaps");
} // namespace AzimuthTableLayout
