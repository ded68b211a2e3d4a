#pragma once

#include "PathShadow.h"

/** A shadow cast by a path onto what lies beneath it: the path, moved by the offset, grown by
    the spread and blurred by the radius. It is drawn under the whole shape, so fill the path
    after rendering it. */
class DropShadow : public PathShadow
{
public:
    explicit DropShadow (ShadowParameters parametersToUse);
    DropShadow (juce::Colour colour, int radius, juce::Point<int> offset = {}, int spread = 0);

protected:
    juce::Image renderMask (const juce::Path& path, float scale, juce::Rectangle<int>& area) const override;
};
