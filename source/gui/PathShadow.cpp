/*
 * Draws a path's shadow from a cached mask that a subclass supplies through renderMask. Painting
 * builds on three things: the mask, the runs of tiles in it that hold shadow, and a copy of it
 * tinted with the colour. A new mask replaces the runs and drops the tint, so the three stay in
 * step. The setters for radius, offset and spread only mark the mask stale, and the next render
 * call does the work. The static helpers are there for subclasses to build their masks with.
 */
#include "PathShadow.h"

#include "ExactlyEqual.h"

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

    // The negated comparison turns away NaN as well as zero and negative scales; the scale is a
    // divisor further down.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    if (! maskIsValid || ! exactlyEqual (scale, lastScale) || path != lastPath)
    {
        mask = renderMask (path, scale, maskArea);
        // The tint was made from the old mask, and updateTint would keep it while the colour stays
        // the same, so it has to be dropped here.
        tinted = {};
        findCoveredRuns();
        lastPath = path;
        lastScale = scale;
        // Set even when renderMask gave back an invalid image, so a shadow that cannot be drawn is
        // not attempted again on each paint.
        maskIsValid = true;
        ++renderCount;
    }

    if (! mask.isValid() || parameters.colour.isTransparent())
        return;

    updateTint();

    const juce::Graphics::ScopedSaveState state (g);
    // The tint is opaque, so the colour's alpha comes in here. The runs are placed in device
    // pixels and then scaled back: at scale 2, a mask area at (10, 6) with a run at (8, 0) is
    // moved to (18, 6) and lands at (9, 3).
    g.setOpacity (parameters.colour.getFloatAlpha());

    // Blending is paid per pixel, and rings and outlines leave most of their masks empty.
    for (const auto& run : coveredRuns)
        g.drawImageTransformed (tinted.getClippedImage (run),
                                juce::AffineTransform::translation ((maskArea.getPosition() + run.getPosition()).toFloat())
                                    .scaled (1.0f / scale));
}

// Joins neighbouring covered tiles of one tile row into a single rectangle, so fewer images are
// drawn. In a mask 20 pixels wide with shadow in the tiles at 8 and 16, the run is 12 pixels wide.
void PathShadow::findCoveredRuns()
{
    coveredRuns.clear();

    if (! mask.isValid())
        return;

    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);

    auto tileIsCovered = [&pixels] (int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            const auto* line = pixels.getLinePointer (y);

            for (int x = x0; x < x1; ++x)
                if (line[x] != 0)
                    return true;
        }

        return false;
    };

    for (int y0 = 0; y0 < pixels.height; y0 += tileSize)
    {
        const auto y1 = juce::jmin (pixels.height, y0 + tileSize);
        int runStart = -1;

        for (int x0 = 0; x0 < pixels.width; x0 += tileSize)
        {
            const auto covered = tileIsCovered (x0, y0, juce::jmin (pixels.width, x0 + tileSize), y1);

            if (covered && runStart < 0)
                runStart = x0;

            if (! covered && runStart >= 0)
            {
                coveredRuns.emplace_back (runStart, y0, x0 - runStart, y1 - y0);
                runStart = -1;
            }
        }

        // A run that reaches the right edge meets no empty tile to close it.
        if (runStart >= 0)
            coveredRuns.emplace_back (runStart, y0, pixels.width - runStart, y1 - y0);
    }
}

void PathShadow::updateTint()
{
    // Alpha is left out of the comparison, so fading the shadow reuses the tinted image.
    const auto rgb = parameters.colour.withAlpha ((juce::uint8) 255);

    if (tinted.isValid() && tintColour == rgb)
        return;

    tintColour = rgb;
    tinted = juce::Image (juce::Image::ARGB, mask.getWidth(), mask.getHeight(), false, juce::SoftwareImageType());

    const juce::Image::BitmapData source (mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (tinted, juce::Image::BitmapData::writeOnly);
    const juce::PixelARGB opaque (255, rgb.getRed(), rgb.getGreen(), rgb.getBlue());

    for (int y = 0; y < source.height; ++y)
    {
        const auto* m = source.getLinePointer (y);
        auto* out = reinterpret_cast<juce::PixelARGB*> (target.getLinePointer (y));

        for (int x = 0; x < source.width; ++x)
        {
            out[x] = opaque;
            // Scales all four channels, which keeps the pixel premultiplied: mask 0 gives full
            // transparency, 255 leaves the colour as it is.
            out[x].multiplyAlpha (m[x]);
        }
    }
}

void PathShadow::setColour (juce::Colour newColour) noexcept
{
    parameters.colour = newColour;
}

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

void PathShadow::fillSpreadPath (juce::Image& target, const juce::Path& path, const juce::AffineTransform& toMask,
                                 float spread)
{
    {
        juce::Graphics g (target);
        g.setColour (juce::Colours::white);
        g.fillPath (path, toMask);

        // The stroke is centred on the outline, so half of it falls outside: a spread of 3 strokes
        // 6 wide and grows the shape by 3.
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

            // Clamping keeps soft edge pixels from wrapping round: 100 less 180 becomes 0, not
            // 176.
            for (int x = 0; x < shape.width; ++x)
                s[x] = (juce::uint8) juce::jmax (0, (int) s[x] - (int) c[x]);
        }
    }
}

int PathShadow::deviceRadius (int radius, float scale) noexcept
{
    return juce::jmax (0, juce::roundToInt ((float) radius * scale));
}
