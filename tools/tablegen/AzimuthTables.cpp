/*
 * Converts equaliser rows to and from flat planes of single-precision floats and stores the three
 * tables as raw little-endian files. setRow and row reach the filter table through the same index
 * functions, so they agree on where a band's figures lie. writeTo and readFrom go through the byte
 * helpers, and fromBytes shares their decoder for tables already in memory. The files carry no
 * header, so the vector sizes set at construction fix the expected lengths.
 */
#include "AzimuthTables.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace brimsolt::tables
{
namespace
{
    // Takes the bytes out by shifts, so the file is the same whatever the host's byte order: 1.0f
    // has the bits 0x3f800000 and is written as 00 00 80 3f.
    bool writeFloats (const std::string& path, const std::vector<float>& values)
    {
        std::vector<char> bytes (values.size() * 4);
        for (size_t i = 0; i < values.size(); ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &values[i], 4);
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + (size_t) b] = (char) ((bits >> (8 * b)) & 0xffu);
        }
        std::ofstream out (path, std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        return out.good();
    }

    // The size of values sets how much is read, so bytes must hold four bytes for each element.
    void decodeFloats (const unsigned char* bytes, std::vector<float>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            std::uint32_t bits = 0;
            for (int b = 0; b < 4; ++b)
                bits |= (std::uint32_t) bytes[i * 4 + (size_t) b] << (8 * b);
            std::memcpy (&values[i], &bits, 4);
        }
    }

    bool readFloats (const std::string& path, std::vector<float>& values)
    {
        std::ifstream in (path, std::ios::binary);
        // The extra byte exposes a file that is too long: its count exceeds the expected size and
        // fails the test, as a short or missing file does. values is untouched until that test
        // passes.
        std::vector<unsigned char> bytes (values.size() * 4 + 1);
        in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) bytes.size());
        if ((size_t) in.gcount() != values.size() * 4)
            return false;
        decodeFloats (bytes.data(), values);
        return true;
    }
} // namespace

int indexOfGain (int band, int entry) { return AzimuthTableLayout::gainPlane (band) + entry; }
int indexOfFrequency (int band, int entry) { return AzimuthTableLayout::frequencyPlane (band) + entry; }
int indexOfQ (int band, int entry) { return AzimuthTableLayout::qPlane (band) + entry; }

void AzimuthTables::setRow (int entry, const Row& row)
{
    for (int k = 0; k < numBands; ++k)
    {
        const auto& band = row[(size_t) k];
        filter[(size_t) indexOfGain (k, entry)] = (float) band.gainDb;
        filter[(size_t) indexOfFrequency (k, entry)] = (float) band.frequencyHz;
        // A band without a Q plane loses its q here, and row gives it back as 0.0.
        if (AzimuthTableLayout::hasQPlane (k))
            filter[(size_t) indexOfQ (k, entry)] = (float) band.q;
    }
}

Row AzimuthTables::row (int entry) const
{
    Row row;
    for (int k = 0; k < numBands; ++k)
        row[(size_t) k] = { filter[(size_t) indexOfGain (k, entry)],
                            filter[(size_t) indexOfFrequency (k, entry)],
                            AzimuthTableLayout::hasQPlane (k) ? filter[(size_t) indexOfQ (k, entry)] : 0.0 };
    return row;
}

bool AzimuthTables::writeTo (const std::string& folder) const
{
    return writeFloats (folder + "/filter.bin", filter)
        && writeFloats (folder + "/volume.bin", volume)
        && writeFloats (folder + "/latency.bin", latency);
}

bool AzimuthTables::readFrom (const std::string& folder)
{
    // Reading stops at the first failure, and tables read before it keep their new contents.
    return readFloats (folder + "/filter.bin", filter)
        && readFloats (folder + "/volume.bin", volume)
        && readFloats (folder + "/latency.bin", latency);
}

AzimuthTables AzimuthTables::fromBytes (const void* filterBytes, const void* volumeBytes, const void* latencyBytes)
{
    AzimuthTables t;
    decodeFloats (static_cast<const unsigned char*> (filterBytes), t.filter);
    decodeFloats (static_cast<const unsigned char*> (volumeBytes), t.volume);
    decodeFloats (static_cast<const unsigned char*> (latencyBytes), t.latency);
    return t;
}

} // namespace brimsolt::tables
