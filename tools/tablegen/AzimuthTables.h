#pragma once

#include "EarModel.h"

#include <array>
#include <string>
#include <vector>

namespace brimsolt::tables
{
// The three tables in the processor's layout: entry i belongs to the table angle 2 i degrees
// and holds the left ear for a source that far to the listener's right.
struct AzimuthTables
{
    std::vector<float> filter = std::vector<float> ((size_t) AzimuthTableLayout::filterTableSize, 0.0f); // plane by plane
    std::vector<float> volume = std::vector<float> (numEntries, 1.0f); // level figure, larger = quieter
    std::vector<float> latency = std::vector<float> (numEntries, 0.0f); // samples at the reference rate

    void setRow (int entry, const Row& row);
    Row row (int entry) const;

    // Writes filter.bin, volume.bin and latency.bin (little-endian 32-bit floats) into a folder.
    bool writeTo (const std::string& folder) const;
    // Reads the three files back; false when one is missing or has the wrong size.
    bool readFrom (const std::string& folder);

    static AzimuthTables fromBytes (const void* filterBytes, const void* volumeBytes, const void* latencyBytes);
};

// Float index of a band's gain, frequency and Q plane for one entry.
int indexOfGain (int band, int entry);
int indexOfFrequency (int band, int entry);
int indexOfQ (int band, int entry); // peaks only

} // namespace brimsolt::tables
