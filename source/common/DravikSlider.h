#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "DropShadow.h"
#include "InnerShadow.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/** The editor's custom slider.

    A framework slider that draws one of several kinds (`sliderType`), fades a hover glow in
    and out on its own 16 ms timer, handles presses itself for the two-state switch and the
    arrow stepper, and maps values to proportions linearly with clamping (ignoring the
    range's skew). The editor writes `sliderType` before the slider is shown.
*/
class DravikSlider : public juce::Slider,
                     public juce::Timer
{
public:
    enum SliderType : int
    {
        Rotary = 0,                            // ring, glow, gradients and a thumb
        LinearVertical = 1,                    // vertical track with pale and filled segments
        NoDrawing = 2,                         // draws nothing
        LinearVerticalAnimatedSVG = 3,         // morphing picture under a vertical track
        LinearVerticalMiddleAnimatedSVG = 4,   // morphing picture under a bar filled from its middle
        LinearVerticalPlain = 5,               // drawn as LinearVertical
        LinearSwitchVertical = 6,              // two-state switch, a click steps and wraps
        TriangleIncrementDecrementButtons = 7, // stepper with two arrows and a value-indexed picture
        LinearHorizontalOverlay = 8            // picture moved sideways by the value
    };

    DravikSlider();
    ~DravikSlider() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;

    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    void timerCallback() override;

    //==============================================================================
    void drawCustomLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float proportion);
    void drawEmptyRectInner (juce::Graphics& g, float centreX, float top, float height, float thickness);
    void drawGradientRectInner (juce::Graphics& g, float centreX, float bottom, float top, float thickness);
    void drawGradientRectInner (juce::Graphics& g, float centreX, float bottom, float top, float thickness,
                                float middle, bool towardsBottom);
    void drawCircle (juce::Graphics& g, float centreX, float centreY, float radius);

    /** Draws the picture morphed from `svgKeyframes` at the proportion, fitted into a
        size x size box at the bottom of the area. Proportions outside 0 to 1 are clamped. */
    void drawInterpolatedSvg (juce::Graphics& g, juce::Rectangle<float> area, float proportion, float size);

    //==============================================================================
    // Pictures of the kinds that show them; each setter replaces the old picture and repaints.
    void setUpperArrowImage (std::unique_ptr<juce::Drawable> image);
    void setLowerArrowImage (std::unique_ptr<juce::Drawable> image);
    void setHeaderImage (std::unique_ptr<juce::Drawable> image);
    void setFrameImages (std::vector<std::unique_ptr<juce::Drawable>> images);
    /** Key frames of the morph, each the root element of an SVG document; the cached morph is
        dropped so that the next paint builds it from the new key frames. */
    void setSvgKeyframes (std::vector<std::unique_ptr<juce::XmlElement>> keyframes);
    void setOverlayImage (std::unique_ptr<juce::Drawable> image);

    //==============================================================================
    int sliderType = Rotary;
    std::uint32_t mouseDownTime = 0;
    juce::Point<int> mouseDownPosition;
    bool dragStarted = false;
    bool pressedOnArrow = false;
    size_t blurRadius = 12;
    juce::Image pillImage;
    juce::Image blurredPillImage;
    int hoverFrame = 0;
    int hoverFrameCount = 5;
    bool mouseIsOver = false;
    float hoverAmount = 0.0f;
    bool upperArrowHover = false;
    bool lowerArrowHover = false;
    float trackThickness = 10.0f;
    float thumbSize = 50.0f;
    std::unique_ptr<juce::Drawable> upperArrowImage;
    std::unique_ptr<juce::Drawable> lowerArrowImage;
    std::unique_ptr<juce::Drawable> headerImage;
    std::vector<std::unique_ptr<juce::Drawable>> frameImages;
    std::vector<std::unique_ptr<juce::XmlElement>> svgKeyframes;
    std::unique_ptr<juce::Drawable> overlayImage;
    DropShadow glowShadow;
    juce::Path glowPath;
    std::optional<std::array<float, 5>> glowPathGeometry; // x, y, width, height, corner size
    DropShadow trackDropShadow1;
    DropShadow trackDropShadow2;
    InnerShadow trackInnerShadow1;
    InnerShadow trackInnerShadow2;
    InnerShadow trackInnerShadow3;
    juce::Path trackPath;
    std::optional<std::array<float, 4>> trackPathGeometry; // centre x, top, thickness, length
    float interpolatedSvgProportion = -1.0f;
    std::unique_ptr<juce::Drawable> interpolatedSvg;

private:
    bool isInUpperArrowZone (int y) const noexcept;
    bool isInLowerArrowZone (int y) const noexcept;
    bool handlesPressesItself() const noexcept;
    bool wasShortClick() const noexcept;

    void drawKnob (juce::Graphics& g, float proportion);
    void drawPictureAndTrack (juce::Graphics& g, float proportion);
    void drawPictureAndMiddleBar (juce::Graphics& g, float proportion);
    void drawSwitch (juce::Graphics& g, float proportion);
    void drawStepper (juce::Graphics& g, float proportion);
    void drawOverlay (juce::Graphics& g, float proportion);
    void drawGlow (juce::Graphics& g, const juce::Path& path, int radius);
    void updateTrackPath (float centreX, float top, float thickness, float length);

    // The shadows that each drawing makes with fixed parameters are kept here as well, so that
    // their masks are reused while their shapes stay put; only their colours are set per drawing.
    DropShadow barGlow { juce::Colours::white, 24 };
    DropShadow knobDropShadow1 { juce::Colour (0x26ffffffu), 2, { 1, 1 } };
    DropShadow knobDropShadow2 { juce::Colour (0x33fe4c46u), 2, { -1, -1 } };
    InnerShadow knobInnerShadow1 { juce::Colour (0xfff1a9a9u), 2, { -1, -1 } };
    InnerShadow knobInnerShadow2 { juce::Colour (0x33a23b39u), 5, { 1, 1 } };
    InnerShadow knobInnerShadow3 { juce::Colour (0x59a75858u), 5, { 1, 1 } };
    DropShadow segmentDropShadow1 { juce::Colours::transparentBlack, 2, { 1, 1 } };
    DropShadow segmentDropShadow2 { juce::Colours::transparentBlack, 2, { -1, -1 } };
    DropShadow thumbDropShadow { juce::Colours::transparentBlack, 6, { 2, 2 } };
    InnerShadow thumbInnerShadow1 { juce::Colours::white, 10, { -3, -1 } };
    InnerShadow thumbInnerShadow2 { juce::Colours::transparentBlack, 10, { 3, 1 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikSlider)
};

/** A deep copy of `a` whose attribute numbers (and text numbers) are moved toward the numbers
    at the same places in `b` by `t`; children are matched by position. Never null. */
std::unique_ptr<juce::XmlElement> interpolateSvgXml (const juce::XmlElement& a, const juce::XmlElement& b, float t);

/** The text of `a` with each of its numbers moved toward the number at the same index in `b`
    by `t`, written with six decimals and a point whatever the locale; `a` itself when the two
    hold different counts of numbers. */
juce::String interpolateAttribute (const juce::String& a, const juce::String& b, float t);
