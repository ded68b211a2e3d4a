#include "InnerShadow.h"

#include "ImageBlur.h"

InnerShadow::InnerShadow (ShadowParameters parametersToUse)
    : PathShadow (parametersToUse)
{
}

InnerShadow::InnerShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread)
    : InnerShadow (ShadowParameters { colour, radius, offset, spread })
{
}

juce::Image InnerShadow::renderMask (const juce::Path& path, float scale, juce::Rectangle<int>& area) const
{
    const auto radius = juce::jmax (0, parameters.radius);
    const auto bounds = path.getBounds();
    const auto offset = parameters.offset.toFloat();

    // Room for the moved hole and for the blur around it, so the blur sees no false edges.
    area = (bounds.getUnion (bounds + offset).expanded ((float) (radius + 1)) * scale).getSmallestIntegerContainer();

    if (! isUsableArea (area))
        return {};

    const auto toMask = juce::AffineTransform::scale (scale).translated ((float) -area.getX(), (float) -area.getY());

    // The hole is the shape moved by the offset and shrunk by the spread; the shadow is
    // everything else, blurred and then cut to the shape.
    auto hole = createMask (area);
    fillSpreadPath (hole, path, juce::AffineTransform::translation (offset).followedBy (toMask),
                    (float) -parameters.spread);
    ImageBlur::blur (hole, deviceRadius (radius, scale));

    auto shape = createMask (area);
    fillSpreadPath (shape, path, toMask, 0.0f);

    const juce::Image::BitmapData holePixels (hole, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData shapePixels (shape, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < holePixels.height; ++y)
    {
        auto* h = holePixels.getLinePointer (y);
        const auto* s = shapePixels.getLinePointer (y);

        for (int x = 0; x < holePixels.width; ++x)
            h[x] = (juce::uint8) (((255 - (int) h[x]) * (int) s[x] + 127) / 255);
    }

    return hole;
}
