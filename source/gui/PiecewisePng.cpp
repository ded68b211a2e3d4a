/*
 * Decodes a PNG by first checking its chunks and piece table, then handing the pieces to a batch
 * of workers. readLayout gathers the size, the pieces and one continuous zlib stream, and refuses
 * whatever the decoder does not handle. Each piece is then inflated, unfiltered and converted
 * straight into its own rows of a shared image. Workers share the layout and a failure flag but
 * have separate scratch buffers. Decoding::finish must see the batch end before it releases the
 * pixel access and gives out the image.
 */
#include "PiecewisePng.h"

#include "ParallelWork.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace PiecewisePng
{
namespace
{
    using juce::uint8;

    constexpr uint8 sSignature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    constexpr size_t sChunkOverhead = 12; // length, type, check sum
    constexpr int sBytesPerPixel = 4;

    // Holds only where a piece starts; it ends where the next one starts, or at the end of the
    // image and stream for the last.
    struct Piece
    {
        int firstRow = 0;
        size_t offset = 0; // in the joined pixel data
    };

    // The stream pointer refers either to the caller's data or to joinedStream, so both must
    // outlive the decoding.
    struct Layout
    {
        int width = 0, height = 0;
        std::vector<Piece> pieces;
        const uint8* stream = nullptr;
        size_t streamSize = 0;
        juce::MemoryBlock joinedStream; // only when the pixel data spans several chunks

        // One filter byte precedes the pixels of each row: a width of 512 gives 2049 bytes.
        size_t rowBytes() const { return 1 + (size_t) sBytesPerPixel * (size_t) width; }
        // With pieces starting at rows 0 and 64 in an image 100 rows high, the first ends at 64
        // and the second at 100.
        int endRow (size_t piece) const { return piece + 1 < pieces.size() ? pieces[piece + 1].firstRow : height; }
        size_t endOffset (size_t piece) const { return piece + 1 < pieces.size() ? pieces[piece + 1].offset : streamSize; }
    };

    juce::uint32 bigEndian (const uint8* p) { return juce::ByteOrder::bigEndianInt (p); }

    bool isType (const uint8* chunk, const char* type) { return std::memcmp (chunk + 4, type, 4) == 0; }

    // 8-bit RGBA, not interlaced, the standard compression and filter methods.
    bool readHeader (const uint8* body, juce::uint32 length, Layout& layout)
    {
        // The length is tested first, so the body bytes are read only when all 13 are there.
        if (length != 13 || body[8] != 8 || body[9] != 6 || body[10] != 0 || body[11] != 0 || body[12] != 0)
            return false;

        const auto width = bigEndian (body), height = bigEndian (body + 4);

        // The limit is applied to the unsigned values, before the casts to int could turn a huge
        // one negative.
        if (width == 0 || height == 0 || width > 16384 || height > 16384)
            return false;

        layout.width = (int) width;
        layout.height = (int) height;
        return true;
    }

    bool readPieceTable (const uint8* body, juce::uint32 length, Layout& layout)
    {
        // The count must agree with the chunk's length, which bounds the loop below: a 20-byte
        // chunk has to hold a count of 2, since (20 - 4) / 8 is 2. An empty table is refused.
        if (length < 4 || (length - 4) % 8 != 0 || bigEndian (body) != (length - 4) / 8 || length == 4)
            return false;

        for (juce::uint32 i = 0; i < bigEndian (body); ++i)
            layout.pieces.push_back ({ (int) bigEndian (body + 4 + 8 * i), (size_t) bigEndian (body + 8 + 8 * i) });

        return true;
    }

    // Deflate without a preset dictionary, its data right after the two header bytes.
    bool isPlainZlibStream (const Layout& layout)
    {
        // The two header bytes, read as one big-endian number, must divide by 31: 0x78 0x9c is
        // 30876, or 31 times 996.
        return layout.streamSize > 2 && (layout.stream[0] & 0x0f) == 8 && (layout.stream[1] & 0x20) == 0
            && ((layout.stream[0] << 8) | layout.stream[1]) % 31 == 0;
    }

    bool piecesFitTheImage (const Layout& layout)
    {
        // The first piece has to begin at the top row and directly after the two zlib header
        // bytes.
        if (! isPlainZlibStream (layout) || layout.pieces.empty() || layout.pieces.front().firstRow != 0
            || layout.pieces.front().offset != 2)
            return false;

        // Rows and offsets must rise strictly from piece to piece. This gives each piece at least
        // one row and one byte, keeps workers out of each other's rows, and keeps the size
        // subtraction in decodePiece from wrapping below zero. A second piece table fails here
        // too, as its rows start again at 0.
        for (size_t i = 0; i < layout.pieces.size(); ++i)
            if (layout.pieces[i].firstRow >= layout.endRow (i) || layout.pieces[i].offset >= layout.endOffset (i))
                return false;

        return layout.endRow (layout.pieces.size() - 1) <= layout.height;
    }

    bool readLayout (const uint8* data, size_t size, Layout& layout)
    {
        if (size < sizeof (sSignature) || std::memcmp (data, sSignature, sizeof (sSignature)) != 0)
            return false;

        std::vector<std::pair<const uint8*, size_t>> pixelChunks;
        bool sawHeader = false, sawEnd = false;

        for (size_t pos = sizeof (sSignature); ! sawEnd && size - pos >= sChunkOverhead;)
        {
            const auto* chunk = data + pos;
            const auto length = bigEndian (chunk);

            // The length check keeps pos within size, so size - pos cannot wrap. The second test
            // fails both when the first chunk is not IHDR and when another IHDR follows later.
            if (length > size - pos - sChunkOverhead || sawHeader == isType (chunk, "IHDR"))
                return false;

            const auto* body = chunk + 8;

            if (isType (chunk, "IHDR"))
                sawHeader = readHeader (body, length, layout);
            else if (isType (chunk, "zfLS") && ! readPieceTable (body, length, layout))
                return false;
            else if (isType (chunk, "IDAT"))
                pixelChunks.emplace_back (body, (size_t) length);

            sawEnd = isType (chunk, "IEND");

            if (! sawHeader)
                return false;

            pos += sChunkOverhead + length;
        }

        if (! sawEnd || pixelChunks.empty())
            return false;

        // A single IDAT chunk is used where it lies. Several must be joined, since the table's
        // offsets count through all of them as one stream.
        if (pixelChunks.size() == 1)
        {
            layout.stream = pixelChunks.front().first;
            layout.streamSize = pixelChunks.front().second;
        }
        else
        {
            for (const auto& [body, length] : pixelChunks)
                layout.joinedStream.append (body, length);

            // Taken only after the last append, because appending may move the block.
            layout.stream = static_cast<const uint8*> (layout.joinedStream.getData());
            layout.streamSize = layout.joinedStream.getSize();
        }

        return piecesFitTheImage (layout);
    }

    // A read may deliver fewer bytes than asked for, so it repeats until the buffer is full; an
    // early end or an error gives false. The cap on each request keeps it within an int.
    bool readExactly (juce::InputStream& in, uint8* dest, size_t size)
    {
        for (size_t done = 0; done < size;)
        {
            const auto got = in.read (dest + done, (int) juce::jmin (size - done, (size_t) (1 << 30)));

            if (got <= 0)
                return false;

            done += (size_t) got;
        }

        return true;
    }

    // Picks the neighbour closest to left + above - aboveLeft, with ties going to left, then
    // above. For 10, 20 and 15 the estimate is 15, so aboveLeft is returned.
    int paethPredictor (int left, int above, int aboveLeft)
    {
        const auto estimate = left + above - aboveLeft;
        const auto toLeft = std::abs (estimate - left), toAbove = std::abs (estimate - above),
                   toAboveLeft = std::abs (estimate - aboveLeft);

        if (toLeft <= toAbove && toLeft <= toAboveLeft)
            return left;

        return toAbove <= toAboveLeft ? above : aboveLeft;
    }

    // Undoes a row's filter in place. `above` is the unfiltered row above, or null for the
    // image's first row, above which everything counts as zero.
    bool unfilterRow (uint8 filter, uint8* row, const uint8* above, size_t length)
    {
        const auto up = [above] (size_t i) { return above != nullptr ? (int) above[i] : 0; };
        const auto left = [row] (size_t i) { return i >= (size_t) sBytesPerPixel ? (int) row[i - sBytesPerPixel] : 0; };
        const auto upLeft = [&up] (size_t i) { return i >= (size_t) sBytesPerPixel ? up (i - sBytesPerPixel) : 0; };

        // Bytes are restored in ascending order because left reads values already restored in the
        // same row. Sums wrap at 256, so 250 + 10 gives 4, while the average in case 3 is taken in
        // int and does not wrap: (200 + 101) >> 1 is 150.
        switch (filter)
        {
            case 0: return true;
            case 1: for (size_t i = 0; i < length; ++i) row[i] = (uint8) (row[i] + left (i)); return true;
            case 2: for (size_t i = 0; i < length; ++i) row[i] = (uint8) (row[i] + up (i)); return true;
            case 3: for (size_t i = 0; i < length; ++i) row[i] = (uint8) (row[i] + ((left (i) + up (i)) >> 1)); return true;
            case 4: for (size_t i = 0; i < length; ++i) row[i] = (uint8) (row[i] + paethPredictor (left (i), up (i), upLeft (i))); return true;
            default: return false;
        }
    }

    // Unfiltered RGBA bytes to the framework's premultiplied pixels, as its PNG loader and
    // then multiplyAllAlphas make them.
    void convertRow (const uint8* rgba, uint8* dest, int width, int pixelStride, float alphaScale)
    {
        for (int x = 0; x < width; ++x, rgba += sBytesPerPixel, dest += pixelStride)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (dest);
            pixel->setARGB (rgba[3], rgba[0], rgba[1], rgba[2]);
            pixel->premultiply();
            pixel->multiplyAlpha (alphaScale);
        }
    }

    // Inflates a few rows at a time into scratch space that stays in the cache, keeping the last
    // row of each group for the filters of the next.
    bool decodePiece (const Layout& layout, size_t piece, const juce::Image::BitmapData& dest, float alphaScale,
                      std::vector<uint8>& scratch, const Decoding::RowObserver& onRowDecoded)
    {
        constexpr int rowsAtOnce = 8;
        const auto firstRow = layout.pieces[piece].firstRow, endRow = layout.endRow (piece);
        const auto rowBytes = layout.rowBytes();
        // One extra row at the front holds the last row of the previous group. A piece of 20 rows
        // is read in groups of 8, 8 and 4.
        scratch.resize ((size_t) (rowsAtOnce + 1) * rowBytes);
        auto* previousRow = scratch.data();
        auto* rows = scratch.data() + rowBytes;

        const auto offset = layout.pieces[piece].offset;
        juce::MemoryInputStream source (layout.stream + offset, layout.endOffset (piece) - offset, false);
        // Raw deflate is needed because a piece starts after the zlib header, often in mid-stream.
        // The inflater does not own the source, which is declared before it and so outlives it.
        juce::GZIPDecompressorInputStream inflater (&source, false, juce::GZIPDecompressorInputStream::deflateFormat);

        const uint8* above = nullptr;

        for (auto y = firstRow; y < endRow;)
        {
            const auto numRows = juce::jmin (rowsAtOnce, endRow - y);

            if (! readExactly (inflater, rows, (size_t) numRows * rowBytes))
                return false;

            // Only the image's first row may look at a row above it that this piece does not hold.
            if (y == firstRow && firstRow > 0 && rows[0] > 1)
                return false;

            for (int r = 0; r < numRows; ++r, ++y)
            {
                auto* row = rows + (size_t) r * rowBytes;

                if (! unfilterRow (row[0], row + 1, above, rowBytes - 1))
                    return false;

                auto* pixels = dest.getLinePointer (y);
                convertRow (row + 1, pixels, layout.width, dest.pixelStride, alphaScale);
                above = row + 1;

                if (onRowDecoded != nullptr)
                    onRowDecoded (y, reinterpret_cast<const juce::PixelARGB*> (pixels), layout.width);
            }

            // The next read overwrites the rows, so the last one is copied out and above is
            // pointed at the copy.
            std::memcpy (previousRow, rows + (size_t) (numRows - 1) * rowBytes, rowBytes);
            above = previousRow + 1;
        }

        // The piece must inflate to exactly its rows; one more byte means that the table and the
        // data disagree.
        uint8 beyond = 0;
        return inflater.read (&beyond, 1) <= 0;
    }
} // namespace

struct Decoding::Work
{
    Layout layout;
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> pixels;
    float alphaScale = 1.0f;
    RowObserver onRowDecoded;
    std::vector<std::vector<uint8>> scratch;
    std::atomic<bool> failed { false };
    std::unique_ptr<ParallelWork::Batch> batch; // last, so that it ends before the rest

    // Once a piece has failed, those not yet started are skipped. The row observer may already
    // have been given rows by then, although finish will return an invalid image.
    void decodePiece (int piece, int worker)
    {
        if (! failed && ! PiecewisePng::decodePiece (layout, (size_t) piece, *pixels, alphaScale, scratch[(size_t) worker],
                                                    onRowDecoded))
            failed = true;
    }
};

Decoding::Decoding (const void* data, size_t size, float alphaScale, RowObserver onRowDecoded)
{
    auto work = std::make_unique<Work>();

    // Leaving here keeps pending null, which finish answers with an invalid image.
    if (data == nullptr || ! readLayout (static_cast<const uint8*> (data), size, work->layout))
        return;

    // Every pixel is written by the pieces, so the image needs no clearing.
    work->image = juce::Image (juce::Image::ARGB, work->layout.width, work->layout.height, false);
    work->image.getProperties()->set ("originalImageHadAlpha", true);
    work->pixels = std::make_unique<juce::Image::BitmapData> (work->image, juce::Image::BitmapData::writeOnly);
    work->alphaScale = alphaScale;
    work->onRowDecoded = std::move (onRowDecoded);

    const auto numPieces = (int) work->layout.pieces.size();
    // Sized before the batch exists, so the outer vector does not move while workers use their own
    // entries in it.
    work->scratch.resize ((size_t) ParallelWork::workerCount (numPieces));
    // Everything a worker reads must be set before this point, as helpers may start at once. The
    // raw pointer stays good when the unique_ptr is moved, since the Work itself stays where it
    // is.
    work->batch = std::make_unique<ParallelWork::Batch> (numPieces, [w = work.get()] (int piece, int worker)
    {
        w->decodePiece (piece, worker);
    });

    pending = std::move (work);
}

Decoding::~Decoding()
{
    // Work in progress still reads the caller's data, so an unfinished decode is waited for here.
    finish();
}

juce::Image Decoding::finish()
{
    if (pending == nullptr)
        return {};

    // The order matters: workers write through pixels and may set failed until the batch has
    // ended. The returned image shares its pixel data by reference count and so survives the
    // release of the Work.
    pending->batch->finish();
    pending->pixels.reset();
    const auto image = pending->failed ? juce::Image() : pending->image;
    pending.reset();
    return image;
}

juce::Image decode (const void* data, size_t size, float alphaScale)
{
    return Decoding (data, size, alphaScale).finish();
}
} // namespace PiecewisePng
