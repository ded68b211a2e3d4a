/*
 * Composes a vertical gradient, optional noise and glows into one image. Where the pixels can be
 * addressed directly, compose has RowComposer render each gradient into a list of row colours and
 * then blends the rows in parallel bands. Otherwise drawLayers paints whole layers through a
 * graphics context. Both routes keep the order base, noise, glows, because source-over blending
 * depends on it.
 */
#include "BackgroundLayers.h"

#include "EditorPainting.h"
#include "ParallelWork.h"

#include <memory>

namespace BackgroundLayers
{
namespace
{
    void fill (juce::Graphics& g, const VerticalGradient& layer, juce::Rectangle<int> area)
    {
        EditorPainting::fillVerticalGradient (g, layer.top, layer.topY, layer.bottom, layer.bottomY, area);
    }

    void drawLayers (juce::Image& image, const VerticalGradient& base, const juce::Image& noise,
                     const std::vector<VerticalGradient>& glows)
    {
        // Old pixels would otherwise show through a translucent base, and in rows the gradient
        // fill leaves out.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        fill (g, base, image.getBounds());

        if (noise.isValid() && ! g.isClipEmpty())
            g.drawImageAt (noise, 0, 0);

        for (const auto& glow : glows)
            fill (g, glow, image.getBounds());
    }

    // Validity comes first, because an invalid image has no pixel data to ask for its type.
    bool isSoftwareArgb (const juce::Image& image)
    {
        return image.isValid() && image.getFormat() == juce::Image::ARGB
            && image.getPixelData()->createType()->getTypeID() == juce::SoftwareImageType().getTypeID();
    }

    // What the layer's fill leaves in each row of a transparent image of the given height.
    std::vector<juce::PixelARGB> rowColours (const VerticalGradient& layer, int height)
    {
        // The column starts cleared, so rows that the fill skips beyond a transparent end read as
        // zero.
        juce::Image column (juce::Image::ARGB, 1, height, true, juce::SoftwareImageType());
        {
            // The inner scope ends the graphics context before the pixels are read back.
            juce::Graphics g (column);
            fill (g, layer, column.getBounds());
        }

        const juce::Image::BitmapData pixels (column, juce::Image::BitmapData::readOnly);
        std::vector<juce::PixelARGB> colours ((size_t) height);

        for (int y = 0; y < height; ++y)
            colours[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));

        return colours;
    }
} // namespace

void compose (juce::Image& image, const VerticalGradient& base, const juce::Image& noise,
              const std::vector<VerticalGradient>& glows)
{
    // Eight is the size of the glow array in composeRow, which would leave out a ninth visible
    // glow.
    if (! RowComposer::canCompose (image) || (noise.isValid() && ! isSoftwareArgb (noise)) || glows.size() > 8)
    {
        drawLayers (image, base, noise, glows);
        return;
    }

    // Built before the workers start, so they find the row colours finished and only read them.
    const RowComposer composer (image, base, glows);
    std::unique_ptr<juce::Image::BitmapData> noisePixels;

    if (noise.isValid())
        noisePixels = std::make_unique<juce::Image::BitmapData> (noise, juce::Image::BitmapData::readOnly);

    // Rows below the noise picture get null, so a picture shorter than the image leaves them
    // without noise.
    const auto noiseRow = [&noisePixels] (int y)
    {
        return noisePixels != nullptr && y < noisePixels->height
                   ? reinterpret_cast<const juce::PixelARGB*> (noisePixels->getLinePointer (y)) : nullptr;
    };

    constexpr int rowsPerBand = 40;
    const auto height = image.getHeight();
    const auto noiseWidth = noisePixels != nullptr ? noisePixels->width : 0;

    // The count is rounded up: 1010 rows make 26 bands, the last holding rows 1000 to 1009. No two
    // bands share a row, and forEach joins its helpers before the captured locals go away.
    ParallelWork::forEach ((height + rowsPerBand - 1) / rowsPerBand, [&] (int band, int)
    {
        for (auto y = band * rowsPerBand; y < juce::jmin (height, (band + 1) * rowsPerBand); ++y)
            composer.composeRow (y, noiseRow (y), noiseWidth);
    });
}

//==============================================================================
bool RowComposer::canCompose (const juce::Image& image)
{
    return isSoftwareArgb (image);
}

// The pixels are opened for writing only, so composeRow must not build on what the image held
// before. Each colour list has one entry per image row, which bounds the y that composeRow
// accepts.
RowComposer::RowComposer (juce::Image& image, const VerticalGradient& base, const std::vector<VerticalGradient>& glows)
    : width (image.getWidth()),
      pixels (image, juce::Image::BitmapData::writeOnly),
      baseColours (rowColours (base, image.getHeight()))
{
    jassert (canCompose (image) && glows.size() <= 8);

    for (const auto& glow : glows)
        glowColours.push_back (rowColours (glow, image.getHeight()));
}

RowComposer::~RowComposer() = default;

// A fully transparent colour leaves a pixel as it is, so only the others are blended.
void RowComposer::composeRow (int y, const juce::PixelARGB* noiseRow, int noiseWidth) const
{
    const auto baseColour = baseColours[(size_t) y];
    juce::PixelARGB glows[8];
    int numGlows = 0;

    // Sorting out the transparent glows once per row spares the pixel loop that test, and the
    // remaining ones keep their order.
    for (const auto& glow : glowColours)
        if (glow[(size_t) y].getNativeARGB() != 0 && numGlows < 8)
            glows[numGlows++] = glow[(size_t) y];

    auto* dest = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));
    // Noise narrower than the image covers only the left part: 500 noise pixels on a width of 800
    // leave the last 300 without.
    const auto numNoisy = noiseRow != nullptr ? juce::jmin (width, noiseWidth) : 0;

    for (int x = 0; x < width; ++x)
    {
        // The base needs no blending, as its row colour is already the result of filling a
        // transparent pixel.
        auto pixel = baseColour;

        if (x < numNoisy)
            pixel.blend (noiseRow[x]);

        for (int i = 0; i < numGlows; ++i)
            pixel.blend (glows[i]);

        dest[x] = pixel;
    }
}
} // namespace BackgroundLayers
