#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Colour, blur radius, offset and spread of one shadow, in logical pixels. */
struct ShadowParameters
{
    juce::Colour colour;
    int radius = 0;
    juce::Point<int> offset;
    int spread = 0;
};

/** A shadow that is rendered onto a path and kept between paints.

    The shadow is rendered as a blurred single-channel mask at the graphics context's physical
    pixel scale, so it stays sharp on a high-density display, and painted with the shadow's
    colour (kept as a tinted image, which the renderer blits far faster than it fills through
    an image clip). The mask is rendered again only when the path, the context's scale, the radius,
    the offset or the spread change; colour and opacity are applied when painting and never
    cause a new render.
*/
class PathShadow
{
public:
    explicit PathShadow (ShadowParameters parametersToUse);
    virtual ~PathShadow();

    /** Paints the shadow of the path (in the context's current coordinates). */
    void render (juce::Graphics& g, const juce::Path& path);

    void setColour (juce::Colour newColour) noexcept;
    /** Replaces the alpha of the colour with the given opacity, 0 to 1. */
    void setOpacity (float newOpacity) noexcept;
    void setRadius (int newRadius) noexcept;
    void setOffset (juce::Point<int> newOffset) noexcept;
    void setSpread (int newSpread) noexcept;

    const ShadowParameters& getParameters() const noexcept { return parameters; }

    /** How many times a mask has been rendered; painting a cached mask does not count. */
    int getRenderCount() const noexcept { return renderCount; }

    /** Masks are never larger than this many pixels a side (larger shadows are not drawn). */
    static constexpr int maximumMaskSize = 16384;

    /** Side of the tiles in which empty parts of a mask are skipped when painting. */
    static constexpr int tileSize = 8;

protected:
    /** Renders the finished mask in device pixels; `area` receives its place in device pixels. */
    virtual juce::Image renderMask (const juce::Path& path, float scale, juce::Rectangle<int>& area) const = 0;

    static juce::Image createMask (juce::Rectangle<int> area);
    static bool isUsableArea (juce::Rectangle<int> area) noexcept;
    /** Fills the path into the mask, grown (spread > 0) or shrunk (spread < 0) by the spread. */
    static void fillSpreadPath (juce::Image& mask, const juce::Path& path, const juce::AffineTransform& toMask,
                                float spread);
    static int deviceRadius (int radius, float scale) noexcept;

    ShadowParameters parameters;

private:
    void invalidate() noexcept { maskIsValid = false; }
    void updateTint();
    void findCoveredRuns();

    juce::Image mask;
    juce::Image tinted; // the mask in the colour's red, green and blue, fully opaque
    juce::Colour tintColour;
    std::vector<juce::Rectangle<int>> coveredRuns; // parts of the mask that hold any shadow
    juce::Rectangle<int> maskArea;
    juce::Path lastPath;
    float lastScale = 0.0f;
    bool maskIsValid = false;
    int renderCount = 0;

    JUCE_LEAK_DETECTOR (PathShadow)
};
