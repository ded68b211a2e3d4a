#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The layers of an editor background below its artwork: a vertical gradient, a noise picture
    over it and glows on top, each an ordinary source-over fill or draw of the whole image. */
namespace BackgroundLayers
{
/** A vertical linear gradient from `top` at topY to `bottom` at bottomY, filled over the whole
    image with EditorPainting::fillVerticalGradient. */
struct VerticalGradient
{
    juce::Colour top;
    float topY;
    juce::Colour bottom;
    float bottomY;
};

/** Sets every pixel of `image` (ARGB) to what a juce::Graphics context would make of these
    layers on a transparent image: `base` filled, `noise` (if valid) drawn at (0, 0), then each
    of `glows` filled, in this order.

    Every layer's colour depends on the row alone, so on a software image each pixel is blended
    with the framework's own pixel operations from its row's colours, which the framework renders
    into a one-pixel column per layer; the rows are shared among a few threads that end before
    this returns. Other images are drawn layer by layer. */
void compose (juce::Image& image, const VerticalGradient& base, const juce::Image& noise,
              const std::vector<VerticalGradient>& glows);

/** The row-by-row way of compose, for a caller that has the noise one row at a time (while it
    decodes). Made on the message thread, which renders the layers' row colours; composeRow
    may then run on any thread, each row on one thread only. */
class RowComposer
{
public:
    /** Whether `image` can be composed row by row (a software ARGB image). */
    static bool canCompose (const juce::Image& image);

    RowComposer (juce::Image& image, const VerticalGradient& base, const std::vector<VerticalGradient>& glows);
    ~RowComposer();

    /** Sets row y of the image from the layers, with `noiseRow` (noiseWidth pixels, or null for
        no noise in this row) drawn over the base. */
    void composeRow (int y, const juce::PixelARGB* noiseRow, int noiseWidth) const;

private:
    const int width;
    juce::Image::BitmapData pixels;
    std::vector<juce::PixelARGB> baseColours;
    std::vector<std::vector<juce::PixelARGB>> glowColours;

    JUCE_DECLARE_NON_COPYABLE (RowComposer)
};
} // namespace BackgroundLayers
