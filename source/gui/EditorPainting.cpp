#include "EditorPainting.h"

#include "BinaryResources.h"
#include "PiecewisePng.h"

#include <cmath>
#include <utility>
#include <vector>

namespace EditorPainting
{
std::unique_ptr<juce::Drawable> pictureFrom (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

void fillVerticalGradient (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY,
                           juce::Rectangle<int> area)
{
    // Beyond an end whose colour is fully transparent the fill blends nothing into a pixel, so
    // those rows are left out (a row of margin keeps the end's own row in). A glow that
    // covers a third of the image then costs a third of a full fill.
    if (top.isTransparent())
        area = area.withTop (juce::jmax (area.getY(), (int) std::floor (topY) - 1));

    if (bottom.isTransparent())
        area = area.withBottom (juce::jmin (area.getBottom(), (int) std::ceil (bottomY) + 1));

    g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
    g.fillRect (area);
}

juce::Image ditherNoise (float alphaScale)
{
    // Message thread only, like every editor.
    static std::vector<std::pair<float, juce::Image>> sDecoded;

    for (const auto& [scale, image] : sDecoded)
        if (std::abs (scale - alphaScale) < 1.0e-6f)
            return image;

    const auto* data = BinaryResources::backgroundDitherNoise_png;
    const auto size = (size_t) BinaryResources::backgroundDitherNoise_pngSize;
    auto noise = PiecewisePng::decode (data, size, alphaScale);

    if (! noise.isValid())
    {
        noise = juce::ImageFileFormat::loadFrom (data, size);

        if (noise.isValid())
            noise.multiplyAllAlphas (alphaScale);
    }

    sDecoded.emplace_back (alphaScale, noise);
    return noise;
}
} // namespace EditorPainting
