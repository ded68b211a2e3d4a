#pragma once

#include <juce_graphics/juce_graphics.h>

/** Gaussian-looking blur of a whole image, in place.

    Three box passes across and three down, whose half widths add up to the radius, so the
    blur reaches exactly `radius` pixels beyond an edge. Every channel is blurred alike, which
    is right for premultiplied ARGB, for RGB and for single-channel masks. Pixels outside the
    image count as transparent.
*/
namespace ImageBlur
{
    /** Blurs every channel of the image; a radius below 1 or an empty image leaves it alone. */
    void blur (juce::Image& image, int radius);

    /** Blurs a tightly packed plane of width x height pixels with `channels` bytes each. */
    void blurPlane (juce::uint8* data, int width, int height, int channels, int radius);
}
