/*
 * Renders the blurred mask of a path's shadow, working out the device area first and then filling
 * and blurring within it.
 */
#include "DropShadow.h"

#include "ImageBlur.h"

DropShadow::DropShadow (ShadowParameters parametersToUse)
    : PathShadow (parametersToUse)
{
}

DropShadow::DropShadow (juce::Colour colour, int radius, juce::Point<int> offset, int spread)
    : DropShadow (ShadowParameters { colour, radius, offset, spread })
{
}

juce::Image DropShadow::renderMask (const juce::Path& path, float scale, juce::Rectangle<int>& area) const
{
    const auto radius = juce::jmax (0, parameters.radius);
    // A negative spread adds no room; radius 10 with spread 2 gives a margin of 13.
    const auto margin = (float) (radius + juce::jmax (0, parameters.spread) + 1);
    const auto bounds = path.getBounds().translated ((float) parameters.offset.x, (float) parameters.offset.y)
                            .expanded (margin);

    area = (bounds * scale).getSmallestIntegerContainer();

    if (! isUsableArea (area))
        return {};

    // The offset comes before the scaling because it is in path units: 4 at scale 2 moves the mask
    // by 8 pixels.
    const auto toMask = juce::AffineTransform::translation (parameters.offset.toFloat())
                            .scaled (scale)
                            .translated ((float) -area.getX(), (float) -area.getY());

    auto shadowMask = createMask (area);
    fillSpreadPath (shadowMask, path, toMask, (float) parameters.spread);
    ImageBlur::blur (shadowMask, deviceRadius (radius, scale));
    return shadowMask;
}
