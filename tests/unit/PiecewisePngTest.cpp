/*
 * Builds PNG files in memory and checks that PiecewisePng::decode gives the same pixels as JUCE's
 * own loader, or an invalid image where the file does not suit it. A Fixture describes the
 * picture, its row filters and its pieces; makePng turns that into bytes by way of filterRow,
 * storedBlocks and appendChunk. Damage done to the Fixture ends up under matching checksums, while
 * damage done to the finished bytes leaves the old checksums in place.
 */
#include <gtest/gtest.h>

#include "PiecewisePng.h"

#include "BinaryResources.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    using Bytes = std::vector<juce::uint8>;

    // Bitwise CRC-32 as PNG chunks use it. Inverting on entry and exit lets a result be passed
    // back in as `crc` to go on over more data. The ASCII digits 123456789 give 0xcbf43926.
    juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0)
    {
        crc = ~crc;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];

            // Negating the low bit gives a mask of all ones or zero, so the polynomial is applied
            // only when a one is shifted out.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }

        return ~crc;
    }

    void appendBigEndian (Bytes& out, juce::uint32 value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back ((juce::uint8) (value >> shift));
    }

    // The length counts the body alone while the checksum covers type and body, hence the joined
    // copy. A chunk is 12 bytes longer than its body.
    void appendChunk (Bytes& png, const char* type, const Bytes& body)
    {
        appendBigEndian (png, (juce::uint32) body.size());
        Bytes typed (type, type + 4);
        typed.insert (typed.end(), body.begin(), body.end());
        png.insert (png.end(), typed.begin(), typed.end());
        appendBigEndian (png, crc32 (typed.data(), typed.size()));
    }

    // Picks whichever of left (a), above (b) and above left (c) is nearest to a + b - c. For 10,
    // 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties must
    // go to a, then b, because PNG decoders settle them in that order.
    int paeth (int a, int b, int c)
    {
        const auto p = a + b - c, pa = std::abs (p - a), pb = std::abs (p - b), pc = std::abs (p - c);
        return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    }

    // One row of RGBA bytes with its filter applied, `above` being the unfiltered row above.
    Bytes filterRow (juce::uint8 filter, const Bytes& row, const Bytes* above)
    {
        Bytes out { filter };

        for (size_t i = 0; i < row.size(); ++i)
        {
            // Neighbours are unfiltered bytes of the same channel, four bytes being one pixel.
            // Those outside the image count as 0.
            const int a = i >= 4 ? row[i - 4] : 0, b = above != nullptr ? (*above)[i] : 0;
            const int c = i >= 4 && above != nullptr ? (*above)[i - 4] : 0;
            // Indexed by the filter number, which must be 0 to 4. The difference wraps modulo 256:
            // a byte of 3 predicted as 10 is stored as 249, and adding 10 gives 3 again.
            const int predictions[] = { 0, a, b, (a + b) / 2, paeth (a, b, c) };
            out.push_back ((juce::uint8) (row[i] - predictions[filter]));
        }

        return out;
    }

    // A PNG whose pixel data is made of stored (uncompressed) deflate blocks, so that each piece
    // starts on a block of its own; the table lists the pieces as the artwork generator does.
    struct Fixture
    {
        // makePng looks up `rows` and `filters` by row number, so both need an entry for each row
        // below `height`.
        int width = 0, height = 0;
        // Changes only the header byte; the pixel data keeps four bytes per pixel.
        juce::uint8 colourType = 6;
        std::vector<Bytes> rows;           // unfiltered RGBA
        std::vector<juce::uint8> filters;  // per row
        std::vector<int> pieceRows;        // the pieces' first rows
        int offsetError = 0;               // added to every listed offset after the first
        int extraListedPieces = 0;         // count in the table beyond the entries
        size_t pixelChunkSize = 0;         // split the pixel data into chunks of this size; 0: one chunk
    };

    // Each block has a five-byte header and begins and ends on a byte boundary, so the table can
    // use plain byte offsets. `last` may be set for the final piece only, since an inflater stops
    // at the block that carries the flag.
    Bytes storedBlocks (const Bytes& data, bool last)
    {
        Bytes out;
        size_t pos = 0;

        // Runs at least once, so an empty piece still gets a block, of length 0.
        do
        {
            const auto n = juce::jmin ((size_t) 65535, data.size() - pos);
            const auto final = last && pos + n == data.size();
            out.push_back (final ? 1 : 0);
            // The length and its complement go low byte first: 149 becomes 95 00 6a ff in hex.
            out.push_back ((juce::uint8) (n & 0xff));
            out.push_back ((juce::uint8) (n >> 8));
            out.push_back ((juce::uint8) (~n & 0xff));
            out.push_back ((juce::uint8) ((~n >> 8) & 0xff));
            out.insert (out.end(), data.begin() + (std::ptrdiff_t) pos, data.begin() + (std::ptrdiff_t) (pos + n));
            pos += n;
        } while (pos < data.size());

        return out;
    }

    // Reducing after each byte keeps both sums below 65521, so each fits its half of the result.
    // The single byte 1 gives 0x00020002.
    juce::uint32 adler32 (const Bytes& data)
    {
        juce::uint32 a = 1, b = 0;

        for (auto byte : data)
        {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }

        return (b << 16) | a;
    }

    // Takes `pieceRows` as it stands, without checking it, so that broken layouts reach the file.
    // Starts of 1, 6, 5, 11 give rows 1 to 5, an empty piece, then rows 5 to 10.
    Bytes makePng (const Fixture& f)
    {
        Bytes raw, stream { 0x78, 0x01 };
        std::vector<juce::uint32> offsets;

        for (size_t p = 0; p < f.pieceRows.size(); ++p)
        {
            const auto first = f.pieceRows[p];
            const auto end = p + 1 < f.pieceRows.size() ? f.pieceRows[p + 1] : f.height;
            Bytes piece;

            for (auto y = first; y < end; ++y)
            {
                // The row above is used even across a piece boundary, so a piece stands alone only
                // if its first row has a filter that ignores that row.
                const auto filtered = filterRow (f.filters[(size_t) y], f.rows[(size_t) y], y > 0 ? &f.rows[(size_t) y - 1] : nullptr);
                piece.insert (piece.end(), filtered.begin(), filtered.end());
            }

            // Offsets count from the start of the zlib stream, not of the file, and are taken
            // before the piece is appended. In mixedFixture the second piece is at 2 + 5 + 149 =
            // 156; an error of -1 wraps round to 155.
            offsets.push_back ((juce::uint32) stream.size() + (p > 0 ? (juce::uint32) f.offsetError : 0u));
            const auto blocks = storedBlocks (piece, p + 1 == f.pieceRows.size());
            stream.insert (stream.end(), blocks.begin(), blocks.end());
            raw.insert (raw.end(), piece.begin(), piece.end());
        }

        // The checksum covers the filtered bytes of all pieces, without the block headers.
        appendBigEndian (stream, adler32 (raw));

        Bytes header, table;
        appendBigEndian (header, (juce::uint32) f.width);
        appendBigEndian (header, (juce::uint32) f.height);
        header.insert (header.end(), { 8, f.colourType, 0, 0, 0 });

        appendBigEndian (table, (juce::uint32) (offsets.size() + (size_t) f.extraListedPieces));

        for (size_t p = 0; p < offsets.size(); ++p)
        {
            appendBigEndian (table, (juce::uint32) f.pieceRows[p]);
            appendBigEndian (table, offsets[p]);
        }

        Bytes png { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
        appendChunk (png, "IHDR", header);
        appendChunk (png, "zfLS", table);

        // Chunks are cut without regard to pieces or blocks. The stream holds at least its header
        // and checksum, so the step is never 0.
        const auto chunkSize = f.pixelChunkSize > 0 ? f.pixelChunkSize : stream.size();

        for (size_t pos = 0; pos < stream.size(); pos += chunkSize)
            appendChunk (png, "IDAT", Bytes (stream.begin() + (std::ptrdiff_t) pos,
                                             stream.begin() + (std::ptrdiff_t) juce::jmin (stream.size(), pos + chunkSize)));

        appendChunk (png, "IEND", {});
        return png;
    }

    // Pixels with every alpha from transparent to opaque, rows with every filter type, pieces of
    // uneven lengths whose first rows need no row above them.
    Fixture mixedFixture()
    {
        Fixture f;
        f.width = 37;
        f.height = 23;
        // The fixed seed makes each call return the same picture.
        juce::Random random (1234);

        for (int y = 0; y < f.height; ++y)
        {
            Bytes row;

            for (int x = 0; x < f.width; ++x)
            {
                const auto alpha = (juce::uint8) ((x * 7 + y * 13) % 4 == 0 ? 255 : random.nextInt (256));
                row.insert (row.end(), { (juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                         (juce::uint8) random.nextInt (256), alpha });
            }

            f.rows.push_back (row);
            f.filters.push_back ((juce::uint8) (y % 5));
        }

        f.pieceRows = { 0, 1, 5, 6, 11, 15, 16, 21 };

        // Replaces the cycled filters at piece starts with 0 or 1, which read nothing from the row
        // above: row 11 gets 1, row 16 gets 0.
        for (auto first : f.pieceRows)
            f.filters[(size_t) first] = (juce::uint8) (first % 2);

        // Has to follow the loop, which gives row 0 filter 0.
        f.filters[0] = 4; // the image's first row may use any filter
        return f;
    }

    juce::Image frameworkDecode (const void* data, size_t size, float alphaScale)
    {
        auto image = juce::ImageFileFormat::loadFrom (data, size);

        if (image.isValid())
            image.multiplyAllAlphas (alphaScale);

        return image;
    }

    // Byte for byte, over each row's pixels.
    ::testing::AssertionResult samePixels (const juce::Image& actual, const juce::Image& expected)
    {
        // Two failed decodes must not pass as equal.
        if (! actual.isValid() || ! expected.isValid())
            return ::testing::AssertionFailure() << "an image is invalid";

        if (actual.getBounds() != expected.getBounds() || actual.getFormat() != expected.getFormat())
            return ::testing::AssertionFailure() << "size or format differ";

        const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData e (expected, juce::Image::BitmapData::readOnly);

        // Stops at the last pixel, because padding at the end of a line may differ between images.
        for (int y = 0; y < actual.getHeight(); ++y)
            if (std::memcmp (a.getLinePointer (y), e.getLinePointer (y), (size_t) (a.pixelStride * actual.getWidth())) != 0)
                return ::testing::AssertionFailure() << "row " << y << " differs";

        return ::testing::AssertionSuccess();
    }

    juce::Image decode (const Bytes& png, float alphaScale = 1.0f)
    {
        return PiecewisePng::decode (png.data(), png.size(), alphaScale);
    }
} // namespace

//==============================================================================
TEST (PiecewisePng, NoiseTextureDecodesToTheFrameworksPixelsAtEveryAlphaScale)
{
    const auto* data = BinaryResources::backgroundDitherNoise_png;
    const auto size = (size_t) BinaryResources::backgroundDitherNoise_pngSize;
    const auto reference = juce::ImageFileFormat::loadFrom (data, size);
    ASSERT_TRUE (reference.isValid());

    for (auto alphaScale : { 1.0f, 0.05f, 0.02f, 0.0f })
    {
        // juce::Image is a shared handle; without a real copy each scale would be applied on top
        // of the one before.
        auto expected = reference.createCopy();
        expected.multiplyAllAlphas (alphaScale);

        const auto decoded = PiecewisePng::decode (data, size, alphaScale);
        EXPECT_TRUE (samePixels (decoded, expected)) << "alpha scale " << alphaScale;
        // samePixels does not look at properties, so this one is checked separately.
        EXPECT_TRUE ((bool) decoded.getProperties()->getWithDefault ("originalImageHadAlpha", false));
    }
}

TEST (PiecewisePng, EveryFilterTypeAndPieceLayoutDecodesLikeTheFramework)
{
    struct Case
    {
        const char* name;
        std::vector<int> pieceRows;
        size_t pixelChunkSize;
    };

    // An empty list stands for a piece per row and is filled in below. Chunks of 100 bytes split
    // every filtered row, which takes 1 + 4 * 37 = 149 bytes.
    const Case cases[] = {
        { "uneven pieces", mixedFixture().pieceRows, 0 },
        { "one piece", { 0 }, 0 },
        { "a piece per row", {}, 0 },
        { "pixel data split over many chunks", mixedFixture().pieceRows, 100 },
    };

    for (const auto& c : cases)
    {
        auto fixture = mixedFixture();
        fixture.pieceRows = c.pieceRows;
        fixture.pixelChunkSize = c.pixelChunkSize;

        if (fixture.pieceRows.empty())
            for (int y = 0; y < fixture.height; ++y)
                fixture.pieceRows.push_back (y);

        // Lowers filters 2, 3 and 4 to 1 at piece starts and leaves 0 and 1 alone. Row 0 is left
        // out, as it has no row above in any layout.
        for (int y = 1; y < fixture.height; ++y)
            if (std::find (fixture.pieceRows.begin(), fixture.pieceRows.end(), y) != fixture.pieceRows.end())
                fixture.filters[(size_t) y] = (juce::uint8) juce::jmin (1, (int) fixture.filters[(size_t) y]);

        const auto png = makePng (fixture);

        for (auto alphaScale : { 1.0f, 0.3f })
            EXPECT_TRUE (samePixels (decode (png, alphaScale), frameworkDecode (png.data(), png.size(), alphaScale)))
                << c.name << ", alpha scale " << alphaScale;
    }
}

TEST (PiecewisePng, AnyOtherOrDamagedDataIsLeftToTheFramework)
{
    // Each case damages the fixture before it is written, or the written bytes.
    struct Case
    {
        const char* name;
        // A null pointer skips that stage.
        void (*damageFixture) (Fixture&);
        void (*damageBytes) (Bytes&);
    };

    // Row 5 starts the third piece. Erasing the first start also drops row 0 from the pixel data.
    // The last 12 bytes are the whole end chunk, whose body is empty.
    const Case cases[] = {
        { "piece starting with a row that needs the row above", [] (Fixture& f) { f.filters[5] = 2; }, nullptr },
        { "offsets one byte late", [] (Fixture& f) { f.offsetError = 1; }, nullptr },
        { "offsets one byte early", [] (Fixture& f) { f.offsetError = -1; }, nullptr },
        { "more pieces counted than listed", [] (Fixture& f) { f.extraListedPieces = 1; }, nullptr },
        { "first piece not at the first row", [] (Fixture& f) { f.pieceRows.erase (f.pieceRows.begin()); }, nullptr },
        { "pieces out of order", [] (Fixture& f) { std::swap (f.pieceRows[2], f.pieceRows[3]); }, nullptr },
        { "RGB without alpha", [] (Fixture& f) { f.colourType = 2; }, nullptr },
        { "truncated", nullptr, [] (Bytes& png) { png.resize (png.size() / 2); } },
        { "no end chunk", nullptr, [] (Bytes& png) { png.resize (png.size() - 12); } },
        { "not a PNG", nullptr, [] (Bytes& png) { png[1] = 'Q'; } },
    };

    for (const auto& c : cases)
    {
        auto fixture = mixedFixture();

        if (c.damageFixture != nullptr)
            c.damageFixture (fixture);

        auto png = makePng (fixture);

        if (c.damageBytes != nullptr)
            c.damageBytes (png);

        EXPECT_FALSE (decode (png).isValid()) << c.name;
    }

    // A PNG without the table of pieces, as the framework writes one.
    juce::Image picture (juce::Image::ARGB, 20, 10, true);
    // The picture has an alpha channel, so a lack of alpha cannot be why it is refused.
    picture.setPixelAt (3, 4, juce::Colours::red.withAlpha (0.5f));
    juce::MemoryOutputStream written;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, written));
    EXPECT_FALSE (PiecewisePng::decode (written.getData(), written.getDataSize(), 1.0f).isValid()) << "no table";

    EXPECT_FALSE (PiecewisePng::decode (nullptr, 0, 1.0f).isValid()) << "no data";
}
