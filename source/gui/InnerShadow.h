#pragma once

#include "PathShadow.h"

/** A shadow inside a path, cast by its edges as if the shape were a hole: everything outside
    the path, moved by the offset, grown by the spread into the shape and blurred by the
    radius, then kept only where the path is. */
class InnerShadow : public PathShadow
{
public:
    explicit InnerShadow (ShadowParameters parametersToUse);
    InnerShadow (juce::Colour colour, int radius, juce::Point<int> offset = {}, int spread = 0);

protected:
    juce::Image renderMask (const juce::Path& path, float scale, juce::Rectangle<int>& area) const override;
};
