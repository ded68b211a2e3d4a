#pragma once

#include "PiecewisePng.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Small drawing helpers that the editor base, the product editor and its dialogs share. */
namespace EditorPainting
{
/** A picture made from embedded image data (SVG, PNG, ...); null for no data or data that
    does not decode. */
std::unique_ptr<juce::Drawable> pictureFrom (const char* data, int size);

/** Fills `area` with a vertical linear gradient from `top` at topY to `bottom` at bottomY;
    beyond its end points the gradient keeps its end colours. Rows beyond an end that is
    fully transparent are not touched, as a fill would leave them. */
void fillVerticalGradient (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY,
                           juce::Rectangle<int> area);

/** The background noise picture (2130 x 1200) with every pixel's alpha multiplied by
    `alphaScale`, or an invalid image if it does not decode. Decoding it takes longer than
    everything else an editor does while it opens, so each scale is decoded once and kept
    for the life of the library (about 10 MB); callers only draw it, never into it. */
juce::Image ditherNoise (float alphaScale);

/** Decodes the noise picture for one alpha scale on helper threads while the message thread
    builds the rest of an editor: the next ditherNoise (alphaScale) finishes the decode and
    keeps its result. Nothing starts when that scale is decoded already or another decode is
    under way. The helpers have ended when ditherNoise returns or this object is destroyed,
    whichever comes first. Message thread only.

    `onRowDecoded`, if given, sees each row of the picture as it is decoded, on the helper
    threads; deliveredEveryRow() tells, once ditherNoise has returned, whether it saw them all. */
class DitherNoiseAhead
{
public:
    explicit DitherNoiseAhead (float alphaScale, PiecewisePng::Decoding::RowObserver onRowDecoded = {});
    ~DitherNoiseAhead();

    bool deliveredEveryRow() const noexcept { return everyRowDelivered; }

private:
    friend juce::Image ditherNoise (float);
    bool everyRowDelivered = false;

    JUCE_DECLARE_NON_COPYABLE (DitherNoiseAhead)
};
} // namespace EditorPainting
