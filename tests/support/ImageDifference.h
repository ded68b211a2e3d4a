#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Pixel comparisons shared by the editor tests, in-process and on screen.
namespace editortest
{
inline int largestChannelDifference (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()), std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()), std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

/** The pixels of an area where two images differ by more than the tolerance in any channel. */
inline std::vector<juce::Point<int>> differingPixels (const juce::Image& a, const juce::Image& b, int tolerance,
                                                      juce::Rectangle<int> area)
{
    std::vector<juce::Point<int>> result;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (largestChannelDifference (da.getPixelColour (x, y), db.getPixelColour (x, y)) > tolerance)
                result.push_back ({ x, y });

    return result;
}

/** The pixels where two images of the same size differ by more than the tolerance. */
inline std::vector<juce::Point<int>> differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    return differingPixels (a, b, tolerance, a.getBounds());
}
} // namespace editortest
