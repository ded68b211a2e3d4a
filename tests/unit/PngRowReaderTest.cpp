/*
 * Pulls rows one at a time from PngRowReader and compares them, once premultiplied, with the
 * pixels JUCE's loader produces. The pictures come from JUCE's encoder, from the bundled noise
 * texture, or from a hand-built file that uses each filter type. A second test separates two kinds
 * of refusal: files of the wrong sort are invalid from construction, while damaged pixel data
 * leaves the reader valid but ends the rows early.
 */
#include "BinaryResources.h"
#include "PngRowReader.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    juce::MemoryBlock pngOf (const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    // Smooth areas make the encoder choose the predicting filters, noise the plain one.
    juce::Image testPicture (int width, int height, bool withAlpha)
    {
        // The software image type keeps the pixels in ordinary memory instead of a platform
        // bitmap.
        juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        juce::Random random (42);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto smooth = juce::Colour ((juce::uint8) (x * 3), (juce::uint8) (y * 5), (juce::uint8) (x + y), (juce::uint8) 255);
                const auto noisy = juce::Colour ((juce::uint32) random.nextInt());
                // Alternates 16-pixel tiles: x = 20, y = 5 gives 1 + 0, which is odd, so noise.
                const auto colour = ((x / 16 + y / 16) % 2 == 0) ? smooth : noisy;
                image.setPixelAt (x, y, withAlpha ? colour.withAlpha ((juce::uint8) ((x * 7 + y) % 256)) : colour);
            }
        }

        return image;
    }

    // The same CRC-32 that PNG chunks end with; the four letters IEND alone give 0xae426082.
    juce::uint32 crcOf (const juce::uint8* bytes, size_t size)
    {
        juce::uint32 crc = 0xffffffffu;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= bytes[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xedb88320u : 0u);
        }

        return crc ^ 0xffffffffu;
    }

    // `type` must supply four bytes. They are joined to the data because the checksum covers both,
    // while the length counts the data only.
    void appendChunk (juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock typeAndData (type, 4);
        typeAndData.append (data.getData(), data.getSize());

        out.writeIntBigEndian ((int) data.getSize());
        out.write (typeAndData.getData(), typeAndData.getSize());
        out.writeIntBigEndian ((int) crcOf (static_cast<const juce::uint8*> (typeAndData.getData()), typeAndData.getSize()));
    }

    // An 8-bit RGBA picture whose rows take the five filter types in turn, over random bytes.
    juce::MemoryBlock pngWithEveryFilter (int width, int height)
    {
        juce::MemoryOutputStream header;
        header.writeIntBigEndian (width);
        header.writeIntBigEndian (height);
        const juce::uint8 format[] = { 8, 6, 0, 0, 0 };
        header.write (format, sizeof (format));

        juce::MemoryOutputStream compressed;
        {
            // The inner scope matters: the compressor writes the end of its stream when destroyed,
            // so `compressed` is complete only after the closing brace.
            juce::GZIPCompressorOutputStream zlib (compressed, 6);
            juce::Random random (7);

            for (int y = 0; y < height; ++y)
            {
                // Each row starts with its filter number, 0 to 4. The bytes after it can be
                // random, because undoing a filter adds modulo 256 and so accepts any value.
                zlib.writeByte ((char) (y % 5));

                for (int i = 0; i < 4 * width; ++i)
                    zlib.writeByte ((char) random.nextInt (256));
            }
        }

        juce::MemoryOutputStream png;
        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        png.write (signature, sizeof (signature));
        appendChunk (png, "IHDR", header.getMemoryBlock());
        appendChunk (png, "IDAT", compressed.getMemoryBlock());
        appendChunk (png, "IEND", {});
        return png.getMemoryBlock();
    }

    // The rows as the framework's decoder turns them into pixels.
    int pixelsDifferingFromTheFrameworksDecoder (const juce::MemoryBlock& png)
    {
        const auto decoded = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        PngRowReader reader (png.getData(), png.getSize());
        const juce::Image::BitmapData expected (decoded, juce::Image::BitmapData::readOnly);
        int differing = 0;

        for (int y = 0; y < decoded.getHeight(); ++y)
        {
            const auto* row = reader.readRow();

            if (row == nullptr)
                return -1;

            for (int x = 0; x < decoded.getWidth(); ++x, row += 4)
            {
                juce::PixelARGB pixel;
                // The reader's bytes are R, G, B, A with plain colour, while the decoded image
                // holds premultiplied pixels. Colour under an alpha of 0 becomes 0 here and so
                // cannot count as a difference.
                pixel.setARGB (row[3], row[0], row[1], row[2]);
                pixel.premultiply();

                // The cast needs a decoded image in ARGB format, so `png` must have an alpha
                // channel.
                if (pixel.getNativeARGB() != reinterpret_cast<const juce::PixelARGB*> (expected.getPixelPointer (x, y))->getNativeARGB())
                    ++differing;
            }
        }

        return reader.readRow() == nullptr ? differing : -2;
    }
} // namespace

TEST (PngRowReader, ReadsWhatTheFrameworksDecoderReads)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock png;
    };

    const Case cases[] = {
        { "background noise", juce::MemoryBlock (BinaryResources::backgroundDitherNoise_png, (size_t) BinaryResources::backgroundDitherNoise_pngSize) },
        { "encoded by the framework, several data chunks", pngOf (testPicture (301, 203, true)) },
        { "rows of every filter type", pngWithEveryFilter (57, 40) },
        { "one pixel", pngOf (testPicture (1, 1, true)) },
    };

    for (const auto& c : cases)
    {
        PngRowReader reader (c.png.getData(), c.png.getSize());
        ASSERT_TRUE (reader.isValid()) << c.name;
        EXPECT_EQ (pixelsDifferingFromTheFrameworksDecoder (c.png), 0) << c.name;
    }
}

TEST (PngRowReader, LeavesOtherPicturesAndDamagedDataToTheFramework)
{
    const auto good = pngOf (testPicture (64, 48, true));
    const auto withoutAlpha = pngOf (testPicture (64, 48, false));

    juce::MemoryBlock notPng ("GIF89a........", 14);
    EXPECT_FALSE (PngRowReader (notPng.getData(), notPng.getSize()).isValid());
    EXPECT_FALSE (PngRowReader (withoutAlpha.getData(), withoutAlpha.getSize()).isValid());
    EXPECT_FALSE (PngRowReader (good.getData(), 40).isValid()); // ends inside the first data chunk
    EXPECT_FALSE (PngRowReader (nullptr, 0).isValid());

    // Pixel data that ends early or does not inflate gives fewer rows, and nothing worse.
    const auto* goodBytes = static_cast<const char*> (good.getData());
    const std::string type ("IDAT");
    // The search finds the type field; the chunk starts four bytes earlier, at its length.
    const auto idat = (int) (std::search (goodBytes, goodBytes + good.getSize(), type.begin(), type.end()) - goodBytes) - 4;
    ASSERT_GT (idat, 0); // where the first data chunk starts
    const auto dataLength = (int) juce::ByteOrder::bigEndianInt (static_cast<const char*> (good.getData()) + idat);

    juce::MemoryBlock cut (good.getData(), (size_t) idat);
    // The halved length as a big-endian number, with room for values below 65536: 4096 becomes 0,
    // 0, 16, 0.
    const juce::uint8 half[] = { 0, 0, (juce::uint8) ((dataLength / 2) >> 8), (juce::uint8) (dataLength / 2) };
    cut.append (half, 4);
    // Copies the type, half the data and four bytes more. Those four fill the checksum's place but
    // are simply the data that came next.
    cut.append (static_cast<const char*> (good.getData()) + idat + 4, 4 + (size_t) dataLength / 2 + 4);
    cut.append (static_cast<const char*> (good.getData()) + good.getSize() - 12, 12); // the end chunk

    auto garbled = good;
    // The data begins 8 bytes into the chunk, after length and type. Its first and last 20 bytes
    // stay intact, so the zlib header survives and the damage lies in the compressed data behind
    // it.
    for (int i = idat + 8 + 20; i < idat + 8 + dataLength - 20; ++i)
        garbled[i] = (char) 0xff;

    for (const auto* damaged : { &cut, &garbled })
    {
        PngRowReader reader (damaged->getData(), damaged->getSize());
        // Validity does not promise that all rows can be read; the damage shows only in readRow.
        ASSERT_TRUE (reader.isValid());
        int rows = 0;

        // The bound ends the loop at 49 rows should the reader never return null.
        while (rows <= 48 && reader.readRow() != nullptr)
            ++rows;

        EXPECT_LT (rows, 48) << (damaged == &cut ? "cut" : "garbled");
        // Once the rows have ended, asking again must still give null.
        EXPECT_EQ (reader.readRow(), nullptr);
    }
}
