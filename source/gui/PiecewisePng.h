#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/** A parallel decoder for 8-bit RGBA PNGs whose pixel data is written in pieces that can be
    inflated independently (tools/artwork writes the editor's noise texture that way).

    Such a PNG stays an ordinary PNG. A private ancillary chunk "zfLS" before its pixel data
    lists the pieces: a big-endian 32-bit count, then per piece its first row and the offset of
    its first byte in the zlib stream (the IDAT data joined). The stream was fully flushed at
    each offset and the row there needs no row above it (filter type 0 or 1), so each piece is
    inflated and unfiltered on its own. The threads that do it end before `decode` returns.
*/
namespace PiecewisePng
{
/** The picture as juce::ImageFileFormat::loadFrom reads it (premultiplied ARGB), with every
    pixel's alpha then multiplied by `alphaScale` as juce::Image::multiplyAllAlphas does.
    An invalid image when the data is not such a PNG or does not decode; the caller then
    decodes it the framework's way. */
juce::Image decode (const void* data, size_t size, float alphaScale);

/** A decode that runs while its owner does other work: the constructor starts the helper
    threads, finish() (or the destructor) lets the calling thread decode what is left, waits
    for the helpers and gives the picture as `decode` does. Construct and finish it on one
    thread; the data must stay in place until it is finished. */
class Decoding
{
public:
    /** Called on the decoding threads with each finished row of the picture, each row once. */
    using RowObserver = std::function<void (int row, const juce::PixelARGB* pixels, int width)>;

    Decoding (const void* data, size_t size, float alphaScale, RowObserver onRowDecoded = {});
    ~Decoding();

    /** The picture, or an invalid image as from `decode`; an invalid one on later calls. */
    juce::Image finish();

private:
    struct Work;
    std::unique_ptr<Work> pending;

    JUCE_DECLARE_NON_COPYABLE (Decoding)
};
} // namespace PiecewisePng
