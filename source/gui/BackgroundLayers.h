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
} // namespace BackgroundLayers
