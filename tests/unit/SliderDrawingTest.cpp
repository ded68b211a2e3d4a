#include <gtest/gtest.h>

#include "CommonPluginProcessor.h"
#include "DravikSlider.h"

#include <cmath>

namespace
{
    constexpr int sTrackWidth = 66;
    constexpr int sTrackHeight = 434;
    constexpr int sKnobSize = 449;

    std::unique_ptr<juce::Drawable> solidPicture (juce::Colour colour, float width, float height)
    {
        auto picture = std::make_unique<juce::DrawablePath>();
        juce::Path rect;
        rect.addRectangle (0.0f, 0.0f, width, height);
        picture->setPath (rect);
        picture->setFill (colour);
        return picture;
    }

    bool isGreenish (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 50 && c.getBlue() < 50; }
    bool isRedOnly (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 50 && c.getBlue() < 50; }
    bool isBlueish (juce::Colour c) { return c.getBlue() > 200 && c.getRed() < 50 && c.getGreen() < 50; }
    bool isThumbWhite (juce::Colour c) { return c.getAlpha() == 255 && c.getRed() > 230 && c.getGreen() > 200; }

    // A slider of one kind, set up as the editor sets up its sliders, painted into an image.
    class PaintedSlider : public ::testing::Test
    {
    protected:
        void setUpTrack (int kind, double value, int width = sTrackWidth, int height = sTrackHeight)
        {
            slider.sliderType = kind;
            slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (0.0, 1.0, 0.0);
            slider.setValue (value, juce::dontSendNotification);
            slider.setBounds (0, 0, width, height);
        }

        void setUpKnob (double degrees)
        {
            slider.sliderType = DravikSlider::Rotary;
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (-180.0, 180.0, 0.01);
            slider.setValue (degrees, juce::dontSendNotification);
            slider.setBounds (0, 0, sKnobSize, sKnobSize);
        }

        void setHover (float amount)
        {
            slider.hoverAmount = amount;
            slider.hoverFrame = juce::roundToInt (amount * (float) slider.hoverFrameCount);
        }

        juce::Image paint()
        {
            auto image = juce::Image (juce::Image::ARGB, juce::jmax (1, slider.getWidth()),
                                      juce::jmax (1, slider.getHeight()), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            slider.paint (g);
            return image;
        }

        // The middle of the run of opaque pixels through the thumb along a column.
        static float thumbCentreInColumn (const juce::Image& image, int x)
        {
            int first = -1, last = -1;

            for (int y = 0; y < image.getHeight(); ++y)
            {
                if (image.getPixelAt (x, y).getAlpha() == 255)
                {
                    if (first < 0)
                        first = y;

                    last = y;
                }
            }

            return first < 0 ? -1.0f : (float) (first + last + 1) * 0.5f;
        }

        DravikSlider slider;
    };
}

//==============================================================================
TEST_F (PaintedSlider, TrackValueFillAndPaleSegmentAtTheTop)
{
    setUpTrack (DravikSlider::LinearVertical, 1.0);
    slider.thumbSize = 0.0f; // uncover the track
    const auto image = paint();

    // At p = 1 the fill starts 8 px above the track top, at y 24.
    EXPECT_EQ (image.getPixelAt (33, 23).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (33, 25).getAlpha(), 0xb2, 2);
    EXPECT_GE (image.getPixelAt (33, 25).getRed(), 0xf8);

    // The pale segment, 23.589 px from the track top, lies under the fill down to y 55.6.
    const auto overPale = image.getPixelAt (33, 50);
    const auto fillOnly = image.getPixelAt (33, 61);
    EXPECT_GT (overPale.getAlpha(), fillOnly.getAlpha() + 20);
    EXPECT_NEAR (fillOnly.getAlpha(), image.getPixelAt (33, 200).getAlpha(), 2);
}

TEST_F (PaintedSlider, TrackValueFillAtTheBottom)
{
    setUpTrack (DravikSlider::LinearVertical, 0.0);
    slider.thumbSize = 0.0f;
    const auto image = paint();

    // At p = 0 the fill covers the last 20 px of the track, from y 382.
    const auto pale = image.getPixelAt (33, 378);
    const auto filled = image.getPixelAt (33, 386);
    EXPECT_GT (pale.getGreen(), filled.getGreen() + 10);
    EXPECT_NEAR (pale.getGreen(), image.getPixelAt (33, 200).getGreen(), 2);
}

TEST_F (PaintedSlider, TrackThumbTravelsFromTopToBottom)
{
    for (auto [value, centre] : { std::pair { 1.0, 38.5f }, std::pair { 0.0, 395.5f }, std::pair { 0.5, 217.0f } })
    {
        setUpTrack (DravikSlider::LinearVertical, value);
        const auto image = paint();
        EXPECT_NEAR (thumbCentreInColumn (image, 33), centre, 1.0f) << value;
        EXPECT_TRUE (isThumbWhite (image.getPixelAt (33, juce::roundToInt (centre)))) << value;
    }
}

TEST_F (PaintedSlider, TrackKeepsItsPathsAndShadowsWhileItsSizeStays)
{
    setUpTrack (DravikSlider::LinearVertical, 0.3);

    paint();
    EXPECT_FALSE (slider.glowPathGeometry.has_value()); // no glow without hover
    EXPECT_TRUE (slider.glowPath.isEmpty());

    setHover (0.4f);
    paint();
    slider.setValue (0.9, juce::dontSendNotification);
    setHover (1.0f);
    paint();

    ASSERT_TRUE (slider.glowPathGeometry.has_value());
    EXPECT_EQ (*slider.glowPathGeometry, (std::array<float, 5> { 28.0f, 27.0f, 10.0f, 380.0f, 5.0f }));
    EXPECT_EQ (*slider.trackPathGeometry, (std::array<float, 4> { 33.0f, 32.0f, 10.0f, 370.0f }));
    EXPECT_EQ (slider.glowShadow.getRenderCount(), 1);
    EXPECT_EQ (slider.glowShadow.getParameters().colour.getAlpha(), 128); // opacity 0.5
    EXPECT_EQ (slider.trackDropShadow1.getRenderCount(), 1);
    EXPECT_EQ (slider.trackInnerShadow3.getRenderCount(), 1);

    slider.setBounds (0, 0, sTrackWidth, 300);
    paint();
    EXPECT_EQ (slider.trackDropShadow1.getRenderCount(), 2);
}

//==============================================================================
TEST_F (PaintedSlider, KnobThumbFollowsTheLoopingArc)
{
    struct Case
    {
        double degrees;
        float x, y; // thumb centre
    };

    // Ring radius 192.5, track 10: the thumb runs on a circle of 187.5 around (224.5, 224.5).
    const Case cases[] = {
        { 0.0, 224.5f, 37.0f },   // 12 o'clock
        { 90.0, 412.0f, 224.5f }, // 3 o'clock
        { -90.0, 37.0f, 224.5f }, // 9 o'clock
        { 180.0, 224.5f, 412.0f },
        { -180.0, 224.5f, 412.0f },
    };

    for (const auto& c : cases)
    {
        setUpKnob (c.degrees);
        const auto image = paint();
        const auto oppositeX = 449.0f - c.x, oppositeY = 449.0f - c.y;

        EXPECT_TRUE (isThumbWhite (image.getPixelAt ((int) c.x, (int) c.y))) << c.degrees;
        EXPECT_FALSE (isThumbWhite (image.getPixelAt ((int) oppositeX, (int) oppositeY))) << c.degrees;
    }
}

TEST_F (PaintedSlider, KnobGlowsOnlyAboveAHundredthOfHover)
{
    struct Case
    {
        float hover;
        int minimumAlpha, maximumAlpha;
    };

    // 10 px outside the ring on the left, beyond the reach of its small shadows.
    const Case cases[] = {
        { 0.0f, 0, 0 },
        { 0.01f, 0, 0 },
        { 0.6f, 5, 77 },
        { 1.0f, 10, 127 },
    };

    for (const auto& c : cases)
    {
        setUpKnob (0.0);
        setHover (c.hover);
        const auto alpha = paint().getPixelAt (22, 224).getAlpha();
        EXPECT_GE (alpha, c.minimumAlpha) << c.hover;
        EXPECT_LE (alpha, c.maximumAlpha) << c.hover;
    }
}

//==============================================================================
TEST_F (PaintedSlider, MiddleAnchoredBarFillsFromTheMiddleTowardTheThumb)
{
    struct Case
    {
        double value;
        std::vector<int> redRows, paleRows;
    };

    // h 434: bar from 32 to 380, middle 206.
    const Case cases[] = {
        { 0.48, {}, { 60, 150, 190, 202, 250, 360 } }, // the fill would end above the middle: pale only
        { 0.2, { 240, 285 }, { 60, 150, 200, 300, 360 } },
        { 0.8, { 100, 180 }, { 60, 220, 300 } },
    };

    for (const auto& c : cases)
    {
        setUpTrack (DravikSlider::LinearVerticalMiddleAnimatedSVG, c.value);
        slider.thumbSize = 0.0f;
        const auto image = paint();

        for (auto y : c.redRows)
            EXPECT_LT (image.getPixelAt (33, y).getGreen(), 0x70) << c.value << " at " << y;

        for (auto y : c.paleRows)
        {
            EXPECT_GT (image.getPixelAt (33, y).getAlpha(), 0x80) << c.value << " at " << y;
            EXPECT_GT (image.getPixelAt (33, y).getGreen(), 0x70) << c.value << " at " << y;
        }
    }
}

TEST_F (PaintedSlider, SwitchIndicatorSitsAtTheBottomOnlyForTheFirstValue)
{
    struct Case
    {
        double value;
        int indicatorTop;
    };

    const Case cases[] = { { 0.0, 434 - 19 }, { 0.001, 11 }, { 1.0, 11 } };

    for (const auto& c : cases)
    {
        setUpTrack (DravikSlider::LinearSwitchVertical, c.value);
        const auto image = paint();
        const auto otherTop = c.indicatorTop == 11 ? 434 - 19 : 11;

        EXPECT_EQ (slider.pillImage.getPixelAt (33, c.indicatorTop + 4).getAlpha(), 0x99) << c.value;
        EXPECT_EQ (slider.pillImage.getPixelAt (33 - 18, c.indicatorTop + 4).getAlpha(), 0) << c.value;
        EXPECT_EQ (slider.pillImage.getPixelAt (33, otherTop + 4).getAlpha(), 0) << c.value;
        EXPECT_GT (slider.blurredPillImage.getPixelAt (33, c.indicatorTop + 4).getAlpha(), 0x20) << c.value;
        EXPECT_GT (slider.blurredPillImage.getPixelAt (33, c.indicatorTop - 8).getAlpha(), 0) << c.value;
        EXPECT_EQ (slider.blurredPillImage.getPixelAt (33, otherTop + 4).getAlpha(), 0) << c.value;
    }
}

//==============================================================================
TEST_F (PaintedSlider, StepperShowsTheFrameNearestTheValueWithHalvesToEven)
{
    struct Case
    {
        double value;
        bool (*colourTest) (juce::Colour);
    };

    // Three frames: (n - 1) * p = 0.5 rounds to 0 and 1.5 rounds to 2.
    const Case cases[] = {
        { 0.0, isRedOnly }, { 0.25, isRedOnly }, { 0.26, isGreenish }, { 0.5, isGreenish },
        { 0.74, isGreenish }, { 0.75, isBlueish }, { 1.0, isBlueish },
    };

    for (const auto& c : cases)
    {
        setUpTrack (DravikSlider::TriangleIncrementDecrementButtons, c.value);
        std::vector<std::unique_ptr<juce::Drawable>> frames;
        frames.push_back (solidPicture (juce::Colours::red, 10, 10));
        frames.push_back (solidPicture (juce::Colour (0xff00ff00), 10, 10));
        frames.push_back (solidPicture (juce::Colours::blue, 10, 10));
        slider.setFrameImages (std::move (frames));

        EXPECT_TRUE (c.colourTest (paint().getPixelAt (33, juce::roundToInt (0.6f * 434.0f)))) << c.value;
    }
}

TEST_F (PaintedSlider, StepperArrowRowsGrowWhileHovered)
{
    setUpTrack (DravikSlider::TriangleIncrementDecrementButtons, 0.5);
    slider.setUpperArrowImage (solidPicture (juce::Colours::red, 10, 10));
    slider.setLowerArrowImage (solidPicture (juce::Colours::blue, 10, 10));
    slider.setHeaderImage (solidPicture (juce::Colour (0xff00ff00), 10, 10));

    // Rows: upper arrow 54.25 to 97.65 (49.91 to 102.0 hovered), header 141.05 to 184.45,
    // lower arrow 336.35 to 379.75 (332.01 to 384.09 hovered).
    auto image = paint();
    EXPECT_EQ (image.getPixelAt (33, 51).getAlpha(), 0);
    EXPECT_TRUE (isRedOnly (image.getPixelAt (33, 75)));
    EXPECT_TRUE (isGreenish (image.getPixelAt (33, 160)));
    EXPECT_TRUE (isBlueish (image.getPixelAt (33, 360)));
    EXPECT_EQ (image.getPixelAt (33, 382).getAlpha(), 0);

    slider.upperArrowHover = true;
    slider.lowerArrowHover = true;
    image = paint();
    EXPECT_TRUE (isRedOnly (image.getPixelAt (33, 51)));
    EXPECT_TRUE (isBlueish (image.getPixelAt (33, 382)));
    EXPECT_TRUE (isGreenish (image.getPixelAt (33, 160)));
}

//==============================================================================
TEST_F (PaintedSlider, OverlayBoxTravelsFromTenToWidthLessTen)
{
    struct Case
    {
        double value;
        float hover;
        int inside, outside; // x positions at mid-height
    };

    const Case cases[] = {
        { 0.0, 0.0f, 10, 20 },
        { 1.0, 0.0f, 290, 280 },
        { 0.5, 0.0f, 150, 140 },
    };

    for (const auto& c : cases)
    {
        setUpTrack (DravikSlider::LinearHorizontalOverlay, c.value, 300, 60);
        slider.setOverlayImage (solidPicture (juce::Colours::red, 20, 100));
        setHover (c.hover);
        const auto image = paint();
        EXPECT_TRUE (isRedOnly (image.getPixelAt (c.inside, 30))) << c.value;
        EXPECT_EQ (image.getPixelAt (c.outside, 30).getAlpha(), 0) << c.value;
    }
}

TEST_F (PaintedSlider, OverlayBoxGrowsTallerWhileHovered)
{
    setUpTrack (DravikSlider::LinearHorizontalOverlay, 0.0, 300, 60);
    slider.setOverlayImage (solidPicture (juce::Colours::red, 20, 100));

    // Inset 6 px at rest, 4.2 px fully hovered.
    EXPECT_EQ (paint().getPixelAt (10, 5).getAlpha(), 0);
    setHover (1.0f);
    EXPECT_GT (paint().getPixelAt (10, 5).getAlpha(), 100);
}

//==============================================================================
TEST_F (PaintedSlider, KindsAndSizesWithNothingToShowDrawNothing)
{
    struct Case
    {
        const char* name;
        int kind, width, height;
    };

    const Case cases[] = {
        { "kind 2", DravikSlider::NoDrawing, 66, 434 },
        { "kind 9", 9, 66, 434 },
        { "kind -1", -1, 66, 434 },
        { "stepper without pictures", DravikSlider::TriangleIncrementDecrementButtons, 66, 434 },
        { "overlay without picture", DravikSlider::LinearHorizontalOverlay, 300, 60 },
        { "track of width 0", DravikSlider::LinearVertical, 0, 434 },
        { "track of height 0", DravikSlider::LinearVertical, 66, 0 },
        { "knob of width 0", DravikSlider::Rotary, 0, 449 },
    };

    for (const auto& c : cases)
    {
        setUpTrack (c.kind, 0.5, c.width, c.height);
        setHover (1.0f);
        const auto image = paint();

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << c.name << " at " << x << ", " << y;
    }
}

TEST_F (PaintedSlider, TinySlidersDrawWithoutTurningShapesInsideOut)
{
    for (auto kind : { DravikSlider::Rotary, DravikSlider::LinearVertical, DravikSlider::LinearVerticalAnimatedSVG,
                       DravikSlider::LinearVerticalMiddleAnimatedSVG, DravikSlider::LinearSwitchVertical })
    {
        for (auto value : { 0.0, 0.5, 1.0 })
        {
            setUpTrack (kind, value, 20, 20);
            setHover (1.0f);
            const auto image = paint();
            EXPECT_TRUE (image.isValid()) << kind;
        }
    }
}
