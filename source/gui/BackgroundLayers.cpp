#include "BackgroundLayers.h"

#include "EditorPainting.h"
#include "ParallelWork.h"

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
        image.clear (image.getBounds());
        juce::Graphics g (image);
        fill (g, base, image.getBounds());

        if (noise.isValid() && ! g.isClipEmpty())
            g.drawImageAt (noise, 0, 0);

        for (const auto& glow : glows)
            fill (g, glow, image.getBounds());
    }

    bool isSoftwareArgb (const juce::Image& image)
    {
        return image.isValid() && image.getFormat() == juce::Image::ARGB
            && image.getPixelData()->createType()->getTypeID() == juce::SoftwareImageType().getTypeID();
    }

    // What the layer's fill leaves in each row of a transparent image of the given height.
    std::vector<juce::PixelARGB> rowColours (const VerticalGradient& layer, int height)
    {
        juce::Image column (juce::Image::ARGB, 1, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (column);
            fill (g, layer, column.getBounds());
        }

        const juce::Image::BitmapData pixels (column, juce::Image::BitmapData::readOnly);
        std::vector<juce::PixelARGB> colours ((size_t) height);

        for (int y = 0; y < height; ++y)
            colours[(size_t) y] = *reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));

        return colours;
    }

    struct RowColours
    {
        std::vector<juce::PixelARGB> base;
        std::vector<std::vector<juce::PixelARGB>> glows;
    };

    // A fully transparent colour leaves a pixel as it is, so only the others are blended.
    void composeRow (juce::PixelARGB* dest, int width, int y, const RowColours& colours,
                     const juce::Image::BitmapData* noise)
    {
        const auto baseColour = colours.base[(size_t) y];
        juce::PixelARGB glows[8];
        int numGlows = 0;

        for (const auto& glow : colours.glows)
            if (glow[(size_t) y].getNativeARGB() != 0)
                glows[numGlows++] = glow[(size_t) y];

        const auto* noiseRow = noise != nullptr && y < noise->height
                                   ? reinterpret_cast<const juce::PixelARGB*> (noise->getLinePointer (y)) : nullptr;
        const auto noiseWidth = noiseRow != nullptr ? juce::jmin (width, noise->width) : 0;

        for (int x = 0; x < width; ++x)
        {
            auto pixel = baseColour;

            if (x < noiseWidth)
                pixel.blend (noiseRow[x]);

            for (int i = 0; i < numGlows; ++i)
                pixel.blend (glows[i]);

            dest[x] = pixel;
        }
    }

    void composeRows (juce::Image& image, const VerticalGradient& base, const juce::Image& noise,
                      const std::vector<VerticalGradient>& glows)
    {
        const auto width = image.getWidth(), height = image.getHeight();

        RowColours colours { rowColours (base, height), {} };

        for (const auto& glow : glows)
            colours.glows.push_back (rowColours (glow, height));

        const juce::Image::BitmapData dest (image, juce::Image::BitmapData::writeOnly);
        std::unique_ptr<juce::Image::BitmapData> noisePixels;

        if (noise.isValid())
            noisePixels = std::make_unique<juce::Image::BitmapData> (noise, juce::Image::BitmapData::readOnly);

        constexpr int rowsPerBand = 40;
        const auto numBands = (height + rowsPerBand - 1) / rowsPerBand;

        ParallelWork::forEach (numBands, [&] (int band, int)
        {
            const auto end = juce::jmin (height, (band + 1) * rowsPerBand);

            for (auto y = band * rowsPerBand; y < end; ++y)
                composeRow (reinterpret_cast<juce::PixelARGB*> (dest.getLinePointer (y)), width, y, colours, noisePixels.get());
        });
    }
} // namespace

void compose (juce::Image& image, const VerticalGradient& base, const juce::Image& noise,
              const std::vector<VerticalGradient>& glows)
{
    const auto noiseFits = ! noise.isValid() || isSoftwareArgb (noise);

    if (isSoftwareArgb (image) && noiseFits && glows.size() <= 8)
        composeRows (image, base, noise, glows);
    else
        drawLayers (image, base, noise, glows);
}
} // namespace BackgroundLayers
