/*
 * Draws one slider in several styles and handles its mouse input, hover animation and linear value
 * mapping. The paint method turns the current value into a proportion from 0 to 1 and hands it to
 * the drawing method for the slider type. The mouse methods keep press and arrow state, while
 * enter and exit start a timer that moves hoverAmount, which the drawing methods read for glow and
 * size. Switch and stepper types hold back a press until it proves to be a click or a drag. The
 * two free functions at the end blend SVG keyframes for the animated picture.
 */
#include "DravikSlider.h"

#include "CommonPluginProcessor.h"
#include "ImageBlur.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <regex>
#include <sstream>
#include <string>

namespace
{
    constexpr int sHoverTimerMs = 16;
    // Compared with a distance already cut to whole pixels: a move of (3, 5) is 5.83, counts as 5
    // and is no drag, while (4, 5) is 6.40, counts as 6 and is one.
    constexpr int sDragThresholdPx = 6;
    // Inclusive limit in milliseconds, so a press of 200 ms is no longer a click.
    constexpr std::uint32_t sLongestClickMs = 199;
    constexpr float sArrowZoneHalfHeight = 20.0f;
    constexpr float sPictureBoxSize = 38.0f;

    // May return an empty path, which fills and strokes as nothing, so callers can pass computed
    // sizes without checking them first.
    juce::Path roundedBar (float x, float y, float width, float height, float corner)
    {
        juce::Path bar;

        // A bar that has shrunk to nothing (or below) is left out rather than drawn inside out.
        if (width > 0.0f && height > 0.0f)
            bar.addRoundedRectangle (x, y, width, height, corner);

        return bar;
    }

    // Half the hover amount as an 8-bit alpha, cut rather than rounded: a hover amount of 1 gives
    // 127, and 0.5 gives 63.
    juce::uint8 glowAlpha (float hoverAmount)
    {
        return (juce::uint8) (255.0f * juce::jlimit (0.0f, 1.0f, hoverAmount * 0.5f));
    }

    juce::Colour opaque (juce::Colour c)
    {
        return c.withAlpha (1.0f);
    }

    // A NaN never equals itself, so letting one through would make the cache test in
    // drawInterpolatedSvg fail on every paint and rebuild the picture each time.
    float finiteProportion (float proportion)
    {
        return std::isfinite (proportion) ? juce::jlimit (0.0f, 1.0f, proportion) : 0.0f;
    }

    // Nearest integer, a half going to the even neighbour, without relying on the rounding mode.
    int roundHalfToEven (float value)
    {
        const auto lower = std::floor (value);
        const auto fraction = value - lower;
        auto result = (int) lower;

        // 1.5 becomes 2 and 2.5 stays 2. The remainder test also holds for negative odd numbers,
        // where it yields -1 rather than 1.
        if (fraction > 0.5f || (fraction == 0.5f && (result % 2) != 0))
            ++result;

        return result;
    }

    void drawPictureCentred (juce::Graphics& g, const juce::Drawable* picture, juce::Rectangle<float> area)
    {
        if (picture != nullptr)
            picture->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
    }

    // Writes the number with a point as the decimal mark whatever the global locale is. A locale
    // that uses a comma would otherwise turn one SVG number into two.
    std::string sixDecimals (float value)
    {
        std::ostringstream out;
        out.imbue (std::locale::classic());
        out << std::fixed << std::setprecision (6) << (double) value;
        return out.str();
    }
}

//==============================================================================
DravikSlider::DravikSlider()
    : glowShadow (juce::Colour (0x7fffffffu), 24, { 0, 0 }, 0),
      trackDropShadow1 (j_config.sliderShadowColours[0], 2, { 1, 1 }, 0),
      trackDropShadow2 (j_config.sliderShadowColours[1], 2, { -1, -1 }, 0),
      trackInnerShadow1 (j_config.sliderShadowColours[2], 5, { 1, 1 }, 0),
      trackInnerShadow2 (j_config.sliderShadowColours[3], 2, { 1, 1 }, 0),
      trackInnerShadow3 (j_config.sliderShadowColours[4], 2, { -1, -1 }, 0)
{
}

DravikSlider::~DravikSlider() = default;

//==============================================================================
bool DravikSlider::isInUpperArrowZone (int y) const noexcept
{
    // The zone is a band across the full width, centred at 15% of the height. With a height of 400
    // the centre is 60, so y from 41 to 79 is inside; the edges 40 and 80 are not.
    return std::abs ((float) y - 0.15f * (float) getHeight()) < sArrowZoneHalfHeight;
}

// Same band around 75% of the height. Below a height of about 67 the two bands overlap, and
// mouseUp then treats the press as one on the upper arrow because it tests that one first.
bool DravikSlider::isInLowerArrowZone (int y) const noexcept
{
    return std::abs ((float) y - 0.75f * (float) getHeight()) < sArrowZoneHalfHeight;
}

// For these types mouseDown, mouseDrag and mouseUp decide what the framework gets to see; for the
// other types those three pass the events straight on.
bool DravikSlider::handlesPressesItself() const noexcept
{
    return sliderType == LinearSwitchVertical || sliderType == TriangleIncrementDecrementButtons;
}

bool DravikSlider::wasShortClick() const noexcept
{
    // Unsigned difference, so a counter wrap between press and release still measures right.
    const std::uint32_t elapsed = juce::Time::getMillisecondCounter() - mouseDownTime;
    // A press at counter 0xfffffff0 released at 0x00000010 gives 0x20, that is 32 ms. A press that
    // became a drag is no click, however brief it was.
    return ! dragStarted && elapsed <= sLongestClickMs;
}

void DravikSlider::mouseMove (const juce::MouseEvent& e)
{
    if (sliderType != TriangleIncrementDecrementButtons)
        return;

    // While a button is held the hover flags keep their state, so the arrow under the press does
    // not change size.
    if (isMouseButtonDown())
    {
        juce::Slider::mouseMove (e);
        return;
    }

    upperArrowHover = false;
    lowerArrowHover = false;

    if (isInUpperArrowZone (e.y))
    {
        upperArrowHover = true;
        repaint();
    }

    if (isInLowerArrowZone (e.y))
    {
        lowerArrowHover = true;
        repaint();
    }

    juce::Slider::mouseMove (e);
}

void DravikSlider::mouseEnter (const juce::MouseEvent& e)
{
    mouseIsOver = true;
    repaint();
    juce::Slider::mouseEnter (e);
    // The fade-in goes on from the current hoverFrame, so coming back during a fade-out causes no
    // jump.
    startTimer (sHoverTimerMs);
}

void DravikSlider::mouseExit (const juce::MouseEvent& e)
{
    mouseIsOver = false;
    upperArrowHover = false;
    lowerArrowHover = false;
    repaint();
    juce::Slider::mouseExit (e);

    // A timer that is still running needs no restart: timerCallback reads mouseIsOver on each tick
    // and simply starts counting down.
    if (! isTimerRunning())
        startTimer (sHoverTimerMs);
}

void DravikSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! handlesPressesItself())
    {
        juce::Slider::mouseDown (e);
        return;
    }

    // The framework only hears of this press if it turns into a drag.
    mouseDownTime = juce::Time::getMillisecondCounter();
    // mouseDrag measures the distance from this point and wasShortClick reads the time and the
    // drag flag, so all three are set anew on each press.
    mouseDownPosition = { e.x, e.y };
    dragStarted = false;

    if (sliderType == TriangleIncrementDecrementButtons)
        pressedOnArrow = isInUpperArrowZone (e.y) || isInLowerArrowZone (e.y);
}

void DravikSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (handlesPressesItself())
    {
        const auto distance = (int) std::hypot ((double) (e.x - mouseDownPosition.x),
                                                (double) (e.y - mouseDownPosition.y));

        // The press held back by mouseDown is handed over once, just before the drag itself, so
        // the framework sets up its drag state first. The event passed is the current one, not the
        // original press.
        if (! dragStarted && distance >= sDragThresholdPx)
        {
            dragStarted = true;
            juce::Slider::mouseDown (e);
        }

        // A drag that began on an arrow does not move the value. The framework has still been
        // given the press by then, and mouseUp passes it the matching release.
        if (sliderType == TriangleIncrementDecrementButtons && pressedOnArrow)
            return;
    }

    juce::Slider::mouseDrag (e);
}

void DravikSlider::mouseUp (const juce::MouseEvent& e)
{
    // Releases after a drag or a long hold belong to the framework; what follows handles short
    // clicks on the switch and stepper types.
    if (! handlesPressesItself() || ! wasShortClick())
    {
        juce::Slider::mouseUp (e);
        return;
    }

    const auto interval = getInterval();

    if (sliderType == LinearSwitchVertical)
    {
        // A click moves the switch one interval up and wraps from the top to the bottom: with a
        // range of 0 to 2 and an interval of 1 it goes 0, 1, 2, 0.
        auto next = getValue() + interval;

        if (next > getMaximum())
            next = getMinimum();

        setValue (next, juce::sendNotificationAsync);
    }
    else if (isInUpperArrowZone (e.y))
    {
        // There is no wrap here, unlike the switch: setValue limits the result to the slider's
        // range, so stepping stops at either end.
        setValue (getValue() + interval, juce::sendNotificationAsync);
    }
    else if (isInLowerArrowZone (e.y))
    {
        setValue (getValue() - interval, juce::sendNotificationAsync);
    }
    else
    {
        juce::Slider::mouseUp (e);
    }
}

void DravikSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Two quick clicks on an arrow should count as two steps, so the stepper does not pass on the
    // double click that comes with them.
    if (sliderType != TriangleIncrementDecrementButtons)
        juce::Slider::mouseDoubleClick (e);
}

//==============================================================================
double DravikSlider::valueToProportionOfLength (double value)
{
    const auto lo = getMinimum();
    const auto hi = getMaximum();

    // An empty range (or a value that is not a number) sits at the start.
    if (! (hi > lo) || std::isnan (value))
        return 0.0;

    return juce::jlimit (0.0, 1.0, (value - lo) / (hi - lo));
}

// The inverse of valueToProportionOfLength: 0.75 in a range of -180 to 180 gives -180 + 0.75 * 360
// = 90. A NaN counts as 0, and an empty range returns its lower end.
double DravikSlider::proportionOfLengthToValue (double proportion)
{
    const auto lo = getMinimum();
    const auto hi = getMaximum();
    const auto q = std::isnan (proportion) ? 0.0 : juce::jlimit (0.0, 1.0, proportion);

    if (! (hi > lo))
        return lo;

    // The proportion is limited already; limiting the result too keeps rounding in the
    // multiplication from landing just outside the range.
    return juce::jlimit (lo, hi, lo + q * (hi - lo));
}

// Moves hoverFrame one step per tick towards hoverFrameCount or 0, depending on mouseIsOver. The
// tick that finds it at its end stops the timer without a repaint, so an idle slider costs
// nothing.
void DravikSlider::timerCallback()
{
    if (mouseIsOver)
    {
        if (hoverFrame >= hoverFrameCount)
        {
            stopTimer();
            return;
        }

        ++hoverFrame;
    }
    else
    {
        if (hoverFrame < 1)
        {
            stopTimer();
            return;
        }

        --hoverFrame;
    }

    // With a hoverFrameCount of 10, frame 3 gives 0.3. The test avoids a division by zero.
    hoverAmount = hoverFrameCount > 0 ? (float) hoverFrame / (float) hoverFrameCount : 0.0f;
    repaint();
}

//==============================================================================
void DravikSlider::setUpperArrowImage (std::unique_ptr<juce::Drawable> image)
{
    upperArrowImage = std::move (image);
    repaint();
}

void DravikSlider::setLowerArrowImage (std::unique_ptr<juce::Drawable> image)
{
    lowerArrowImage = std::move (image);
    repaint();
}

void DravikSlider::setHeaderImage (std::unique_ptr<juce::Drawable> image)
{
    headerImage = std::move (image);
    repaint();
}

// Frames are in value order, the first for the lowest value. The list may be empty or hold null
// entries, which draw nothing.
void DravikSlider::setFrameImages (std::vector<std::unique_ptr<juce::Drawable>> images)
{
    frameImages = std::move (images);
    repaint();
}

void DravikSlider::setSvgKeyframes (std::vector<std::unique_ptr<juce::XmlElement>> keyframes)
{
    svgKeyframes = std::move (keyframes);
    interpolatedSvg.reset();
    // No proportion is negative, so this forces a rebuild on the next paint. Without it a picture
    // made from the old keyframes would count as current while the value stays put.
    interpolatedSvgProportion = -1.0f;
    repaint();
}

void DravikSlider::setOverlayImage (std::unique_ptr<juce::Drawable> image)
{
    overlayImage = std::move (image);
    repaint();
}

//==============================================================================
void DravikSlider::paint (juce::Graphics& g)
{
    // Past this point both sides are at least one pixel, which drawSwitch needs to create its
    // image.
    if (getWidth() < 1 || getHeight() < 1)
        return;

    const auto p = (float) valueToProportionOfLength (getValue());

    switch (sliderType)
    {
        case Rotary:                            drawKnob (g, p); break;
        case LinearVertical:
        case LinearVerticalPlain:               drawCustomLinearSlider (g, 0, 0, getWidth(), getHeight(), p); break;
        case LinearVerticalAnimatedSVG:         drawPictureAndTrack (g, p); break;
        case LinearVerticalMiddleAnimatedSVG:   drawPictureAndMiddleBar (g, p); break;
        case LinearSwitchVertical:              drawSwitch (g, p); break;
        case TriangleIncrementDecrementButtons: drawStepper (g, p); break;
        case LinearHorizontalOverlay:           drawOverlay (g, p); break;
        default:                                break;
    }
}

void DravikSlider::drawGlow (juce::Graphics& g, const juce::Path& path, int radius)
{
    barGlow.setColour (juce::Colours::white.withAlpha (glowAlpha (hoverAmount)));
    barGlow.setRadius (radius);
    barGlow.render (g, path);
}

void DravikSlider::drawKnob (juce::Graphics& g, float p)
{
    const auto rotary = getRotaryParameters();
    // The angle runs clockwise from the top, as the sine and cosine use below shows: 0 puts the
    // thumb at the top and a quarter turn puts it on the right.
    const auto angle = rotary.startAngleRadians + p * (rotary.endAngleRadians - rotary.startAngleRadians);
    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;
    // Leaves 32 pixels around the ring at the sides for glow, shadows and thumb. A width of 449
    // gives an outer radius of 192.5.
    const auto outer = ((float) getWidth() - 64.0f) * 0.5f;
    const auto inner = outer - trackThickness;

    juce::Path ring;
    // Even-odd filling turns the second, smaller ellipse into a hole; with non-zero winding the
    // ring would be filled as a disc.
    ring.setUsingNonZeroWinding (false);

    if (outer > 0.0f)
    {
        ring.addEllipse (cx - outer, cy - outer, 2.0f * outer, 2.0f * outer);

        // A ring thicker than its radius is a disc.
        if (inner > 0.0f)
            ring.addEllipse (cx - inner, cy - inner, 2.0f * inner, 2.0f * inner);
    }

    if (hoverAmount > 0.01f)
        drawGlow (g, ring, 24);

    // Drop shadows go under the fills and inner shadows over them, so the order of these steps
    // decides what stays visible.
    knobDropShadow1.render (g, ring);
    knobDropShadow2.render (g, ring);

    g.setColour (juce::Colour (0x19ffffffu));
    g.fillPath (ring);
    g.setColour (juce::Colour (0xcce17e7eu));
    g.fillPath (ring);

    // Radius of the ring's centre line. p1 is the thumb position on it and p2 the point opposite,
    // so both gradients are strongest at the thumb and fade out across the knob.
    const auto d = inner + trackThickness * 0.5f;
    const juce::Point<float> p1 (cx + std::sin (angle) * d, cy - std::cos (angle) * d);
    const juce::Point<float> p2 (cx - std::sin (angle) * d, cy + std::cos (angle) * d);

    juce::ColourGradient redGlow (juce::Colour (0xb2fe4c46u), p1, juce::Colour (0x00fe4c46u), p2, false);
    redGlow.addColour (0.39, juce::Colour (0x00fe4c46u));
    g.setGradientFill (redGlow);
    g.fillPath (ring);

    juce::ColourGradient darkGlow (juce::Colour (0x4ce73636u), p1, juce::Colour (0x00e73636u), p2, false);
    darkGlow.addColour (0.25, juce::Colour (0x00e73636u));
    g.setGradientFill (darkGlow);
    g.fillPath (ring);

    knobInnerShadow1.render (g, ring);
    knobInnerShadow2.render (g, ring);
    knobInnerShadow3.render (g, ring);

    drawCircle (g, p1.x, p1.y, thumbSize * 0.5f);
}

void DravikSlider::drawPictureAndTrack (juce::Graphics& g, float p)
{
    drawInterpolatedSvg (g, getLocalBounds().toFloat(), p, sPictureBoxSize);
    // The track gives up 22 pixels of height to the picture. At a height of 434 the bar runs from
    // 32 to 380, and the picture box takes 396 to 434.
    drawCustomLinearSlider (g, 0, 0, getWidth(), (int) ((float) getHeight() - 22.0f), p);
}

void DravikSlider::drawPictureAndMiddleBar (juce::Graphics& g, float p)
{
    drawInterpolatedSvg (g, getLocalBounds().toFloat(), p, sPictureBoxSize);

    const auto barHeight = (int) ((float) getHeight() - 22.0f);
    const auto length = (float) (barHeight - 64);
    const auto cx = (float) (getWidth() / 2);
    const auto t = (float) (int) trackThickness;
    const auto middle = (float) barHeight * 0.5f;

    if (hoverAmount > 0.0f)
        drawGlow (g, roundedBar (cx - t * 0.5f, 32.0f - t * 0.5f, t, length + t, t * 0.5f), 24);

    // Distance from the top of the bar to the near end of the value fill; it shrinks as p grows.
    // With a length of 348 and p = 0.5 it is 0.51 * 348 * 0.97 - 12, about 160.
    const auto endOfFill = ((1.0f - p) + 0.01f) * length * 0.97f - 12.0f;
    const auto e = (float) (int) endOfFill;

    // The value fill grows from the middle of the bar, upwards for values above one half and
    // downwards otherwise; the last argument tells the drawing method which way.
    if (p > 0.5f)
    {
        drawEmptyRectInner (g, cx, 32.0f, e, t);
        drawGradientRectInner (g, cx, (float) barHeight - 32.0f, e + 32.0f, t, middle, false);
    }
    else
    {
        drawEmptyRectInner (g, cx, e + 32.0f, length - endOfFill, t);
        drawGradientRectInner (g, cx, e + 32.0f, 32.0f, t, middle, true);
    }

    drawCircle (g, cx, 38.5f + (1.0f - p) * (length - 13.0f), thumbSize * 0.5f);
}

void DravikSlider::drawSwitch (juce::Graphics& g, float p)
{
    const auto w = getWidth();
    const auto h = (float) getHeight();
    const auto cx = (float) (w / 2);
    const auto length = h - 54.0f;
    const auto t = (float) (int) trackThickness;

    if (hoverAmount > 0.0f)
        drawGlow (g, roundedBar (cx - t * 0.5f, 27.0f - t * 0.5f, t, length + t, t * 0.5f), 12);

    // The bar of a switch is filled over its whole length whatever the value; the thumb and the
    // blurred indicator show the state.
    drawGradientRectInner (g, cx, h - 27.0f, 27.0f, t);
    drawCircle (g, cx, 33.5f + (1.0f - p) * (length - 13.0f), thumbSize * 0.5f);

    // The indicator sits at the bottom end of the bar for the first value, at the top otherwise.
    pillImage = juce::Image (juce::Image::ARGB, w, getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics pill (pillImage);
        pill.setColour (juce::Colour (0x99ffffffu));
        // The exact comparison works because valueToProportionOfLength returns exactly 0 for the
        // minimum.
        pill.fillRect (juce::Rectangle<float> (cx - 17.0f, p == 0.0f ? h - 19.0f : 11.0f, 34.0f, 8.0f));
    }

    // An Image is a shared handle, so a plain assignment would blur pillImage too. The cap on the
    // radius is applied before the cast, which keeps a huge value from overflowing int.
    blurredPillImage = pillImage.createCopy();
    ImageBlur::blur (blurredPillImage, (int) juce::jmin (blurRadius, (size_t) 1024));

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f); // images are drawn at the opacity of the current colour
    g.drawImageAt (blurredPillImage, 0, 0);
}

void DravikSlider::drawStepper (juce::Graphics& g, float p)
{
    const auto h = (float) getHeight();
    auto area = getLocalBounds().toFloat();

    // Hovering enlarges an arrow's row from 10% to 12% of the height and takes the extra from the
    // gaps. Above the header both sets add up to 32.5% (12.5 + 10 + 10 or 11.5 + 12 + 9), so the
    // rows below do not move.
    area.removeFromTop ((upperArrowHover ? 0.115f : 0.125f) * h);
    const auto upperArrowRow = area.removeFromTop ((upperArrowHover ? 0.12f : 0.1f) * h);
    area.removeFromTop ((upperArrowHover ? 0.09f : 0.1f) * h);
    const auto headerRow = area.removeFromTop (0.1f * h);
    area.removeFromTop (0.1f * h);
    const auto frameRow = area.removeFromTop (0.15f * h);
    area.removeFromTop ((lowerArrowHover ? 0.09f : 0.1f) * h);
    const auto lowerArrowRow = area.removeFromTop ((lowerArrowHover ? 0.12f : 0.1f) * h);

    drawPictureCentred (g, upperArrowImage.get(), upperArrowRow);
    drawPictureCentred (g, headerImage.get(), headerRow);
    drawPictureCentred (g, lowerArrowImage.get(), lowerArrowRow);

    if (! frameImages.empty())
    {
        const auto last = (int) frameImages.size() - 1;
        // Picks the frame nearest to the value: four frames at p = 0.5 give 3 * 0.5 = 1.5, which
        // rounds to index 2.
        const auto index = juce::jlimit (0, last, roundHalfToEven ((float) last * p));
        drawPictureCentred (g, frameImages[(size_t) index].get(), frameRow);
    }
}

void DravikSlider::drawOverlay (juce::Graphics& g, float p)
{
    if (overlayImage == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Left edge of a box 100 wide whose centre travels from 10 to w - 10. With w = 300 and p = 0.5
    // the box covers 100 to 200.
    const auto x = (w - 20.0f) * p + 10.0f - 50.0f;
    // The inset falls from 10% to 7% of the height on hover, so the picture grows: at a height of
    // 100 its box goes from 80 to 86.
    const auto inset = (0.1f - 0.03f * hoverAmount) * h;

    auto box = getLocalBounds().toFloat();
    box.removeFromTop (inset);
    box.removeFromBottom (inset);

    drawPictureCentred (g, overlayImage.get(), box.withX (x).withWidth (100.0f));
}

//==============================================================================
void DravikSlider::updateTrackPath (float centreX, float top, float thickness, float length)
{
    const std::array<float, 4> geometry { centreX, top, thickness, length };

    // Rebuilds the path only when one of the four numbers has changed. Exact comparison is enough,
    // since the same layout computes the same floats.
    if (trackPathGeometry == geometry)
        return;

    trackPathGeometry = geometry;
    trackPath = roundedBar (centreX - thickness * 0.5f, top, thickness, length, thickness * 0.5f);
}

void DravikSlider::drawCustomLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float p)
{
    const auto top = (float) (y + 32);
    const auto length = (float) (height - 64);
    const auto cx = (float) (x + width / 2);
    const auto t = (float) (int) trackThickness;

    if (hoverAmount > 0.0f)
    {
        const std::array<float, 5> geometry { cx - t * 0.5f, top - t * 0.5f, t, length + t, t * 0.5f };

        if (glowPathGeometry != geometry)
        {
            glowPathGeometry = geometry;
            glowPath = roundedBar (geometry[0], geometry[1], geometry[2], geometry[3], geometry[4]);
        }

        // The glow follows the hover fade and reaches half opacity at most.
        glowShadow.setOpacity (hoverAmount * 0.5f);
        glowShadow.render (g, glowPath);
    }

    updateTrackPath (cx, top, t, length);
    trackDropShadow1.render (g, trackPath);
    trackDropShadow2.render (g, trackPath);

    // At a height of 434 the bar has top 32 and length 370. With p = 0.5 this gives about 171, so
    // the fill runs from 203 to 402 and the thumb centre lies at 217.
    const auto endOfFill = ((1.0f - p) + 0.01f) * length * 0.97f - 12.0f;
    const auto e = (float) (int) endOfFill;

    // The pale segment is deliberately longer than the gap; the value fill is drawn over it.
    drawEmptyRectInner (g, cx, top, endOfFill + top, t);
    drawGradientRectInner (g, cx, length + top, top + e, t);

    // The geometry has not changed since the call above, so the path stays as it is. The inner
    // shadows must follow the two fills, which would otherwise cover them.
    updateTrackPath (cx, top, t, length);
    trackInnerShadow1.render (g, trackPath);
    trackInnerShadow2.render (g, trackPath);
    trackInnerShadow3.render (g, trackPath);

    drawCircle (g, cx, top + 6.5f + (1.0f - p) * (length - 13.0f), thumbSize * 0.5f);
}

void DravikSlider::drawEmptyRectInner (juce::Graphics& g, float centreX, float top, float height, float thickness)
{
    g.setColour (j_config.rectInnerColour);
    g.fillPath (roundedBar (centreX - thickness * 0.5f, top, thickness, height, thickness * 0.5f));
}

// The bottom edge comes before the top edge in the arguments. A bottom at or above the top draws
// nothing, because roundedBar then returns an empty path.
void DravikSlider::drawGradientRectInner (juce::Graphics& g, float centreX, float bottom, float top, float thickness)
{
    g.setGradientFill (juce::ColourGradient (j_config.valueFillStartColour.withAlpha (j_config.valueFillAlpha),
                                             centreX, top,
                                             j_config.valueFillEndColour.withAlpha (j_config.valueFillAlpha),
                                             centreX, bottom, false));
    g.fillPath (roundedBar (centreX - thickness * 0.5f, top, thickness, bottom - top, thickness * 0.5f));
}

void DravikSlider::drawGradientRectInner (juce::Graphics& g, float centreX, float bottom, float top, float thickness,
                                          float middle, bool towardsBottom)
{
    // When the thumb is just below the middle, the segment ends before the fill could start, so it
    // is drawn plain. For a bar height of 412 and p = 0.5 the segment ends at 192 and the middle
    // is 206.
    if (middle > bottom)
    {
        drawEmptyRectInner (g, centreX, top, bottom - top, thickness);
        return;
    }

    const auto segment = roundedBar (centreX - thickness * 0.5f, top, thickness, bottom - top, thickness * 0.5f);
    segmentDropShadow1.setColour (j_config.sliderShadowColours[0]);
    segmentDropShadow1.render (g, segment);
    segmentDropShadow2.setColour (j_config.sliderShadowColours[1]);
    segmentDropShadow2.render (g, segment);

    g.setColour (j_config.rectInnerColour);
    g.fillPath (segment);

    const auto alpha = j_config.valueFillAlpha;
    // The fill is transparent at the middle, reaches full strength a tenth of the way to its end
    // and stays transparent on the other side of the middle.
    juce::ColourGradient fill (j_config.valueFillStartColour.withAlpha (0.0f), centreX, middle,
                               j_config.valueFillEndColour.withAlpha (alpha), centreX, towardsBottom ? bottom : top,
                               false);
    fill.addColour (0.1, j_config.valueFillStartColour.withAlpha (alpha));
    g.setGradientFill (fill);
    g.fillPath (segment);
}

void DravikSlider::drawCircle (juce::Graphics& g, float centreX, float centreY, float radius)
{
    // Hovering enlarges the thumb by up to 5%: a radius of 20 becomes 21.
    const auto r = radius * (1.0f + hoverAmount / 20.0f);

    juce::Path disc;
    disc.addEllipse (centreX - r, centreY - r, 2.0f * r, 2.0f * r);

    thumbDropShadow.setColour (opaque (j_config.knobColours[0]));
    thumbDropShadow.render (g, disc);

    g.setColour (juce::Colours::white);
    g.fillPath (disc);
    // The cast selects the 0 to 255 overload of withAlpha; 0x33 is 51 of 255, or 20%.
    g.setColour (j_config.knobColours[1].withAlpha ((juce::uint8) 0x33));
    g.fillPath (disc);

    thumbInnerShadow1.render (g, disc);
    thumbInnerShadow2.setColour (j_config.knobColours[0].withAlpha ((juce::uint8) 0x1a));
    thumbInnerShadow2.render (g, disc);

    // The start uses the unscaled radius and the end the hover-scaled one.
    const auto diagonal = r / std::sqrt (2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffdfdfdu), centreX, centreY - radius,
                                             opaque (j_config.knobColours[2]), centreX + diagonal, centreY + diagonal,
                                             false));

    juce::Path outline;
    // Moved inwards by half the stroke width, so the 1.5 pixel line stays within the disc.
    outline.addEllipse (centreX - r + 0.75f, centreY - r + 0.75f, 2.0f * r - 1.5f, 2.0f * r - 1.5f);
    g.strokePath (outline, juce::PathStrokeType (1.5f));
}

//==============================================================================
void DravikSlider::drawInterpolatedSvg (juce::Graphics& g, juce::Rectangle<float> area, float proportion, float size)
{
    if (svgKeyframes.empty())
        return;

    for (const auto& keyframe : svgKeyframes)
        if (keyframe == nullptr)
            return;

    proportion = finiteProportion (proportion);

    // Parsing SVG is costly, so the picture is rebuilt only when the proportion changes; hover
    // repaints reuse it. A failed parse is remembered as well and is not tried again until the
    // proportion or the keyframes change.
    if (proportion != interpolatedSvgProportion)
    {
        const auto n = (int) svgKeyframes.size();
        // Position among the keyframes. Three keyframes at 0.75 give 1.5, so numbers 1 and 2 are
        // blended half and half; at 1 both indices are 2 and the blend is 0.
        const auto pos = (float) (n - 1) * proportion;
        const auto i0 = (int) std::floor (pos);
        const auto i1 = juce::jmin (n - 1, (int) std::ceil (pos));
        const auto t = pos - (float) i0;

        const auto morph = interpolateSvgXml (*svgKeyframes[(size_t) i0], *svgKeyframes[(size_t) i1], t);
        interpolatedSvg = juce::Drawable::createFromSVG (*morph);
        interpolatedSvgProportion = proportion;
    }

    if (interpolatedSvg == nullptr)
        return;

    const auto bounds = interpolatedSvg->getDrawableBounds();

    // A picture without extent cannot be fitted; it would only scale to infinity.
    if (! (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f))
        return;

    // The picture is fitted into a square box of the given size at the bottom centre of the area.
    // Bounds of 76 x 38 in a box of 38 scale by 0.5 to 38 x 19, with 9.5 free above and below.
    const auto top = area.getY() + (area.getHeight() - size);
    const auto boxHeight = juce::jmax (0.0f, area.getBottom() - top);
    const auto s = juce::jmin (size / bounds.getWidth(), size / bounds.getHeight());
    const auto x = area.getX() + (area.getWidth() - bounds.getWidth() * s) * 0.5f - bounds.getX() * s;
    const auto y = top + (boxHeight - bounds.getHeight() * s) * 0.5f - bounds.getY() * s;

    // The transform replaces that of the last paint, so scales do not build up in the cached
    // picture.
    interpolatedSvg->setTransform (juce::AffineTransform::scale (s).translated (x, y));
    interpolatedSvg->draw (g, 1.0f);
}

//==============================================================================
std::unique_ptr<juce::XmlElement> interpolateSvgXml (const juce::XmlElement& a, const juce::XmlElement& b, float t)
{
    // Starts from a deep copy of a, so whatever cannot be blended keeps the value it has there.
    // Attributes and children found only in b are left out.
    auto result = std::make_unique<juce::XmlElement> (a);

    for (int i = 0; i < result->getNumAttributes(); ++i)
    {
        const auto name = result->getAttributeName (i);
        const auto va = result->getAttributeValue (i);
        const auto vb = b.getStringAttribute (name);

        if (va.containsAnyOf ("0123456789") && vb.containsAnyOf ("0123456789"))
            result->setAttribute (name, interpolateAttribute (va, vb, t));
    }

    // Children are paired by position; the result's extra children stay as copied.
    auto* other = b.getFirstChildElement();
    auto* child = result->getFirstChildElement();

    while (child != nullptr && other != nullptr)
    {
        // Replacing a child deletes it, so its successor must be fetched first. The released
        // element passes to result, which owns it from then on.
        auto* next = child->getNextElement();
        result->replaceChildElement (child, interpolateSvgXml (*child, *other, t).release());
        child = next;
        other = other->getNextElement();
    }

    return result;
}

// Blends the numbers of two attribute texts pairwise and takes the text between them from a. "M0
// 10" and "M10 20" with t = 0.25 give "M2.500000 12.500000". If the counts of numbers differ, a is
// returned unchanged.
juce::String interpolateAttribute (const juce::String& a, const juce::String& b, float t)
{
    // Accepts forms such as "-3", ".5" and "1e-3". A sign or a point can begin a number, so "5-3"
    // is read as 5 and -3. Being static, the expression is compiled once.
    static const std::regex floatRegex ("[-+]?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?", std::regex::ECMAScript);

    // The matches hold iterators into these strings, so both must live until the result is
    // complete.
    const auto textA = a.toStdString();
    const auto textB = b.toStdString();

    const std::sregex_iterator end;
    std::vector<std::smatch> numbersA (std::sregex_iterator (textA.begin(), textA.end(), floatRegex), end);
    std::vector<std::smatch> numbersB (std::sregex_iterator (textB.begin(), textB.end(), floatRegex), end);

    if (numbersA.size() != numbersB.size())
        return a;

    std::string result;
    result.reserve (textA.size() + numbersA.size() * 8);
    auto copiedUpTo = textA.cbegin();

    for (size_t k = 0; k < numbersA.size(); ++k)
    {
        const auto& match = numbersA[k];
        result.append (copiedUpTo, match[0].first);

        const auto fa = (float) juce::String (match.str()).getDoubleValue();
        const auto fb = (float) juce::String (numbersB[k].str()).getDoubleValue();
        const auto value = fa + t * (fb - fa);

        // A number too large for a float stays as written rather than turning into "inf".
        const auto written = std::isfinite (value) ? sixDecimals (value) : match.str();

        // Where only a sign or a point separated this number from the one before, and the number
        // is now written without a sign, a blank keeps the two apart.
        if (k > 0 && copiedUpTo == match[0].first && written[0] != '-' && written[0] != '+')
            result += ' ';

        result += written;
        copiedUpTo = match[0].second;
    }

    result.append (copiedUpTo, textA.cend());
    return juce::String::fromUTF8 (result.c_str(), (int) result.size());
}
