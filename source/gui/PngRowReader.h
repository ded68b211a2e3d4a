#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reads a PNG picture with 8-bit RGBA pixels and no interlacing row by row, from the top.

    The framework's decoder makes a whole copy of the pixels before it converts them; reading
    rows lets a caller convert and use a few rows at a time, so that a large picture never exists
    whole. Pictures of any other kind are not readable here (isValid is false); the framework's
    decoder reads them.
*/
class PngRowReader
{
public:
    /** Reads from `size` bytes at `data`, which must stay valid while the reader is used. */
    PngRowReader (const void* data, size_t size);
    ~PngRowReader();

    bool isValid() const noexcept { return inflater != nullptr; }
    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }

    /** The next row's pixels, four bytes each in the order red, green, blue, alpha; null once all
        rows are read or when the data ends early or is damaged. */
    const juce::uint8* readRow();

private:
    bool readChunks (const juce::uint8* data, size_t size);
    bool readHeader (const juce::uint8* chunk, juce::uint32 length);
    void addCompressed (const juce::uint8* chunk, juce::uint32 length);
    bool unfilter (int filterType);

    int width = 0;
    int height = 0;
    int rowsRead = 0;
    size_t rowBytes = 0;
    const void* compressedData = nullptr;
    size_t compressedSize = 0;
    juce::MemoryBlock joined;
    std::unique_ptr<juce::MemoryInputStream> compressedStream;
    std::unique_ptr<juce::GZIPDecompressorInputStream> inflater;
    juce::HeapBlock<juce::uint8> rows;    // two rows, each its filter byte and its pixels
    juce::uint8* current = nullptr;       // the row being read
    juce::uint8* previous = nullptr;      // the row above it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PngRowReader)
};
