#include "PngRowReader.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
constexpr juce::uint8 sSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
constexpr int sBytesPerPixel = 4;

juce::uint32 bigEndian (const juce::uint8* bytes) noexcept
{
    return juce::ByteOrder::bigEndianInt (bytes);
}

bool isChunk (const juce::uint8* type, const char* name) noexcept
{
    return std::memcmp (type, name, 4) == 0;
}

juce::uint8 paeth (int left, int up, int upLeft) noexcept
{
    const auto estimate = left + up - upLeft;
    const auto toLeft = std::abs (estimate - left);
    const auto toUp = std::abs (estimate - up);
    const auto toUpLeft = std::abs (estimate - upLeft);

    if (toLeft <= toUp && toLeft <= toUpLeft)
        return (juce::uint8) left;

    return (juce::uint8) (toUp <= toUpLeft ? up : upLeft);
}
} // namespace

//==============================================================================
PngRowReader::PngRowReader (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (bytes == nullptr || size < sizeof (sSignature) || std::memcmp (bytes, sSignature, sizeof (sSignature)) != 0)
        return;

    if (! readChunks (bytes + sizeof (sSignature), size - sizeof (sSignature)))
        return;

    // The pixels are a zlib stream: a two-byte header, deflated data, a check sum of the inflated
    // bytes. Inflating the bare data spares computing that sum, a tenth of the time; the chunks
    // carry check sums of their own, and the data of a damaged stream does not inflate.
    const auto* zlib = static_cast<const juce::uint8*> (compressedData);

    if (compressedSize < 2 || (zlib[0] & 0x0f) != 8 || (zlib[1] & 0x20) != 0 || ((zlib[0] << 8) | zlib[1]) % 31 != 0)
        return;

    rowBytes = (size_t) width * sBytesPerPixel;
    rows.calloc (2 * (rowBytes + 1));
    current = rows.get();
    previous = current + rowBytes + 1;
    compressedStream = std::make_unique<juce::MemoryInputStream> (zlib + 2, compressedSize - 2, false);
    inflater = std::make_unique<juce::GZIPDecompressorInputStream> (compressedStream.get(), false,
                                                                    juce::GZIPDecompressorInputStream::deflateFormat);
}

PngRowReader::~PngRowReader() = default;

bool PngRowReader::readChunks (const juce::uint8* data, size_t size)
{
    bool hasHeader = false;

    // Each chunk: length, type, data, check sum. The pixels are the data of all IDAT chunks
    // joined; other chunks do not change how 8-bit RGBA pixels read.
    for (size_t offset = 0; offset + 12 <= size;)
    {
        const auto length = bigEndian (data + offset);
        const auto* type = data + offset + 4;
        const auto* chunk = data + offset + 8;

        if ((size_t) length > size - offset - 12)
            return false;

        if (! hasHeader)
        {
            if (! isChunk (type, "IHDR") || ! readHeader (chunk, length))
                return false;

            hasHeader = true;
        }
        else if (isChunk (type, "IDAT"))
        {
            addCompressed (chunk, length);
        }
        else if (isChunk (type, "IEND"))
        {
            return compressedSize > 0;
        }

        offset += 12 + (size_t) length;
    }

    return false;
}

void PngRowReader::addCompressed (const juce::uint8* chunk, juce::uint32 length)
{
    // A single IDAT chunk, the usual case, is read where it lies; several are joined.
    if (compressedSize == 0)
    {
        compressedData = chunk;
        compressedSize = length;
        return;
    }

    if (joined.isEmpty())
        joined.append (compressedData, compressedSize);

    joined.append (chunk, length);
    compressedData = joined.getData();
    compressedSize = joined.getSize();
}

bool PngRowReader::readHeader (const juce::uint8* chunk, juce::uint32 length)
{
    if (length != 13)
        return false;

    const auto w = bigEndian (chunk);
    const auto h = bigEndian (chunk + 4);
    const auto bitDepth = chunk[8], colourType = chunk[9], compression = chunk[10], filter = chunk[11], interlace = chunk[12];
    constexpr juce::uint32 largest = 1u << 15;

    if (w == 0 || h == 0 || w > largest || h > largest)
        return false;

    if (bitDepth != 8 || colourType != 6 || compression != 0 || filter != 0 || interlace != 0)
        return false;

    width = (int) w;
    height = (int) h;
    return true;
}

const juce::uint8* PngRowReader::readRow()
{
    if (! isValid() || rowsRead >= height)
        return nullptr;

    // The row just read becomes the one before it.
    std::swap (current, previous);

    if (inflater->read (current, (int) rowBytes + 1) != (int) rowBytes + 1 || ! unfilter (current[0]))
    {
        rowsRead = height;
        return nullptr;
    }

    ++rowsRead;
    return current + 1;
}

bool PngRowReader::unfilter (int filterType)
{
    // Before the first row the row above is all zeros, as the format has it.
    auto* row = current + 1;
    const auto* above = previous + 1;
    const auto bpp = (size_t) sBytesPerPixel;

    switch (filterType)
    {
        case 0:
            return true;

        case 1:
            for (size_t i = bpp; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + row[i - bpp]);
            return true;

        case 2:
            for (size_t i = 0; i < rowBytes; ++i)
                row[i] = (juce::uint8) (row[i] + above[i]);
            return true;

        case 3:
            for (size_t i = 0; i < rowBytes; ++i)
            {
                const int left = i >= bpp ? row[i - bpp] : 0;
                row[i] = (juce::uint8) (row[i] + ((left + above[i]) >> 1));
            }
            return true;

        case 4:
            for (size_t i = 0; i < rowBytes; ++i)
            {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int upLeft = i >= bpp ? above[i - bpp] : 0;
                row[i] = (juce::uint8) (row[i] + paeth (left, above[i], upLeft));
            }
            return true;

        default:
            return false;
    }
}
