/*
 * Softens an image in place with up to three box blurs along the rows and then as many down the
 * columns, a cheap approximation of a Gaussian. blur hands the pixels to blurPlane, directly when
 * the rows are packed and through a packed copy otherwise. blurPlane lets the passes alternate
 * between the caller's buffer and a scratch buffer. Each pass keeps a running sum per channel, so
 * its cost per pixel does not grow with the radius.
 */
#include "ImageBlur.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // Splits the radius into three box radii that add up to it, so the passes together spread a
    // pixel by exactly that radius. Radius 4 gives 2, 1 and 1; radius 1 gives 1, 0 and 0, and the
    // callers skip the zeros.
    std::array<int, 3> boxRadii (int radius)
    {
        return { (radius + 2) / 3, (radius + 1) / 3, radius / 3 };
    }

    // Division by the window length in 16.16 fixed point; sums never exceed 255 * window.
    struct BoxAverage
    {
        explicit BoxAverage (int boxRadius)
            : multiplier ((std::uint32_t) ((65536.0 / (2 * boxRadius + 1)) + 0.5))
        {
        }

        juce::uint8 operator() (std::uint32_t sum) const noexcept
        {
            // Adding 32768, half of 65536, rounds to nearest. With box radius 1 the multiplier is
            // 21845, and three white samples (sum 765) give 255 again.
            return (juce::uint8) ((sum * multiplier + 32768u) >> 16);
        }

        std::uint32_t multiplier;
    };

    // The two buffers must be different: the sum still has to subtract source samples that lie to
    // the left of the one being written. Samples beyond the row count as zero while the divisor
    // stays the full window, so the blur fades toward the edges.
    void horizontalPass (const juce::uint8* src, juce::uint8* dst, int width, int height, int channels, int r)
    {
        const BoxAverage average (r);
        const auto rowBytes = (size_t) width * (size_t) channels;

        for (int y = 0; y < height; ++y)
        {
            const auto* in = src + (size_t) y * rowBytes;
            auto* out = dst + (size_t) y * rowBytes;

            for (int c = 0; c < channels; ++c)
            {
                const auto* from = in + c;
                auto* to = out + c;
                auto at = [channels] (int x) { return (size_t) x * (size_t) channels; };
                std::uint32_t sum = 0;

                // The window around x = 0 reaches from 0 to r, or to the end of a shorter row.
                for (int x = 0; x <= juce::jmin (r, width - 1); ++x)
                    sum += from[at (x)];

                // The window enters the row, slides along it and leaves it; no tests inside.
                const auto entering = juce::jmin (width, r);
                // With width 10 and r = 2, x = 0 and 1 only add, 2 to 6 add and subtract, and 7 to
                // 9 only subtract. The jmax keeps this bound from falling below entering when the
                // window is wider than the row.
                const auto sliding = juce::jmax (entering, width - r - 1);
                int x = 0;

                for (; x < juce::jmin (entering, width - r - 1); ++x)
                {
                    to[at (x)] = average (sum);
                    sum += from[at (x + r + 1)];
                }

                // Runs only when the window covers the whole row, so the sum stays constant. With
                // width 5 and r = 3 that is x = 1 and 2.
                for (; x < entering; ++x)
                    to[at (x)] = average (sum);

                for (; x < sliding; ++x)
                {
                    // The sum already belongs to x here; the two lines after it move the window on
                    // to x + 1.
                    to[at (x)] = average (sum);
                    sum += from[at (x + r + 1)];
                    sum -= from[at (x - r)];
                }

                for (; x < width; ++x)
                {
                    to[at (x)] = average (sum);
                    sum -= from[at (x - r)];
                }
            }
        }
    }

    // Runs down all columns at once, one row at a time, so memory is read in order and the
    // loops over a row vectorise (the restrict qualifiers tell the compiler the rows and the
    // sums never overlap, which byte pointers could otherwise do).
    void verticalPass (const juce::uint8* src, juce::uint8* dst, int width, int height, int channels, int r,
                       std::vector<std::uint32_t>& sumStorage)
    {
        const BoxAverage average (r);
        const auto rowBytes = (size_t) width * (size_t) channels;
        // The vector is shared by the vertical passes to save allocations, so leftovers of the
        // previous pass must be cleared. The pointer is taken afterwards because assign may move
        // the storage.
        sumStorage.assign (rowBytes, 0);
        auto* __restrict sums = sumStorage.data();

        auto addRow = [sums, rowBytes] (const juce::uint8* __restrict in)
        {
            for (size_t i = 0; i < rowBytes; ++i)
                sums[i] += in[i];
        };

        auto subtractRow = [sums, rowBytes] (const juce::uint8* __restrict in)
        {
            for (size_t i = 0; i < rowBytes; ++i)
                sums[i] -= in[i];
        };

        for (int y = 0; y <= juce::jmin (r, height - 1); ++y)
            addRow (src + (size_t) y * rowBytes);

        for (int y = 0; y < height; ++y)
        {
            auto* __restrict out = dst + (size_t) y * rowBytes;

            for (size_t i = 0; i < rowBytes; ++i)
                out[i] = average (sums[i]);

            if (y + r + 1 < height)
                addRow (src + (size_t) (y + r + 1) * rowBytes);

            if (y - r >= 0)
                subtractRow (src + (size_t) (y - r) * rowBytes);
        }
    }
}

namespace ImageBlur
{
    // Expects rows without padding, with the channels interleaved; each channel is blurred on its
    // own. Null data, an empty size or a radius below 1 leaves everything untouched.
    void blurPlane (juce::uint8* data, int width, int height, int channels, int radius)
    {
        if (data == nullptr || width <= 0 || height <= 0 || channels <= 0 || radius < 1)
            return;

        const auto bytes = (size_t) width * (size_t) height * (size_t) channels;
        std::vector<juce::uint8> scratch (bytes);
        std::vector<std::uint32_t> sums;
        auto* a = data;
        auto* b = scratch.data();

        for (auto r : boxRadii (radius))
        {
            if (r > 0)
            {
                horizontalPass (a, b, width, height, channels, r);
                // After the swap a is again the newest result. A skipped radius must not swap, or
                // the next pass would read stale data.
                std::swap (a, b);
            }
        }

        for (auto r : boxRadii (radius))
        {
            if (r > 0)
            {
                verticalPass (a, b, width, height, channels, r, sums);
                std::swap (a, b);
            }
        }

        if (a != data)
            std::memcpy (data, a, bytes);
    }

    void blur (juce::Image& image, int radius)
    {
        if (! image.isValid() || radius < 1)
            return;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        const auto width = pixels.width;
        const auto height = pixels.height;
        // The pixel stride serves as the channel count, so every byte of a pixel is blurred, alpha
        // included.
        const auto channels = pixels.pixelStride;
        const auto rowBytes = (size_t) width * (size_t) channels;

        if (pixels.lineStride == (int) rowBytes)
        {
            blurPlane (pixels.data, width, height, channels, radius);
            return;
        }

        // Padded rows: blur a packed copy and write it back.
        std::vector<juce::uint8> packed (rowBytes * (size_t) height);

        for (int y = 0; y < height; ++y)
            std::memcpy (packed.data() + (size_t) y * rowBytes, pixels.getLinePointer (y), rowBytes);

        blurPlane (packed.data(), width, height, channels, radius);

        for (int y = 0; y < height; ++y)
            std::memcpy (pixels.getLinePointer (y), packed.data() + (size_t) y * rowBytes, rowBytes);
    }
}
