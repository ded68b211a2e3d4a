/*
 * Draws a blurred shadow of a path from a cached single-channel mask. render makes a new mask only
 * when the path, the display scale or a shape parameter has changed, then paints it in the shadow
 * colour. Since colour is applied at drawing time, changing it costs no new mask, whereas a new
 * radius, offset or spread calls invalidate.
 */
#include "PathShadow.h"

PathShadow::PathShadow (ShadowParameters parametersToUse)
    : parameters (parametersToUse)
{
}

PathShadow::~PathShadow() = default;

void PathShadow::render (juce::Graphics& g, const juce::Path& path)
{
    if (path.isEmpty())
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Written as a negation so that a NaN scale is turned away along with zero and negative ones.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    if (! maskIsValid || scale != lastScale || path != lastPath)
    {
        mask = renderMask (path, scale, maskArea);
        lastPath = path;
        lastScale = scale;
        // Set even if the mask came back invalid, so a path that yields no mask is not tried again
        // at every paint.
        maskIsValid = true;
        ++renderCount;
    }

    if (! mask.isValid() || parameters.colour.isTransparent())
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (parameters.colour);
    // The mask is in physical pixels, so it is moved first and scaled down after: at scale 2, a
    // mask at x = 30 lands at 15. The final true fills the current colour through the mask.
    g.drawImageTransformed (mask,
                            juce::AffineTransform::translation (maskArea.getPosition().toFloat())
                                .scaled (1.0f / scale),
                            true);
}

void PathShadow::setColour (juce::Colour newColour) noexcept
{
    parameters.colour = newColour;
}

// Replaces the alpha instead of multiplying it, so repeated calls do not add up.
void PathShadow::setOpacity (float newOpacity) noexcept
{
    parameters.colour = parameters.colour.withAlpha (newOpacity);
}

void PathShadow::setRadius (int newRadius) noexcept
{
    if (newRadius != parameters.radius)
    {
        parameters.radius = newRadius;
        invalidate();
    }
}

void PathShadow::setOffset (juce::Point<int> newOffset) noexcept
{
    if (newOffset != parameters.offset)
    {
        parameters.offset = newOffset;
        invalidate();
    }
}

void PathShadow::setSpread (int newSpread) noexcept
{
    if (newSpread != parameters.spread)
    {
        parameters.spread = newSpread;
        invalidate();
    }
}

// Cleared to zero, and held in memory by the software image type.
juce::Image PathShadow::createMask (juce::Rectangle<int> area)
{
    return juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                        juce::SoftwareImageType());
}

bool PathShadow::isUsableArea (juce::Rectangle<int> area) noexcept
{
    return area.getWidth() > 0 && area.getHeight() > 0
        && area.getWidth() <= maximumMaskSize && area.getHeight() <= maximumMaskSize;
}

// A stroke is centred on the outline, so only half its width lies outside: spread 3 takes a stroke
// of 6. A negative spread cuts the inner half of such a stroke out of the filled shape.
void PathShadow::fillSpreadPath (juce::Image& target, const juce::Path& path, const juce::AffineTransform& toMask,
                                 float spread)
{
    {
        juce::Graphics g (target);
        g.setColour (juce::Colours::white);
        g.fillPath (path, toMask);

        if (spread > 0.0f)
            g.strokePath (path, juce::PathStrokeType (2.0f * spread), toMask);
    }

    if (spread < 0.0f)
    {
        auto edge = createMask ({ target.getWidth(), target.getHeight() });

        {
            juce::Graphics g (edge);
            g.setColour (juce::Colours::white);
            g.strokePath (path, juce::PathStrokeType (-2.0f * spread), toMask);
        }

        const juce::Image::BitmapData shape (target, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData cut (edge, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < shape.height; ++y)
        {
            auto* s = shape.getLinePointer (y);
            const auto* c = cut.getLinePointer (y);

            // Clamped, since 100 - 255 would otherwise wrap round to 101 in a byte. One index per
            // pixel relies on both images having a single channel.
            for (int x = 0; x < shape.width; ++x)
                s[x] = (juce::uint8) juce::jmax (0, (int) s[x] - (int) c[x]);
        }
    }
}

// Converts a radius to physical pixels, 10 at scale 1.5 giving 15; a small one may round to 0.
int PathShadow::deviceRadius (int radius, float scale) noexcept
{
    return juce::jmax (0, juce::roundToInt ((float) radius * scale));
}
