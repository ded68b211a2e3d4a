#include <gtest/gtest.h>

#include "CommonPluginProcessor.h"
#include "DravikSlider.h"

// The framework's own step of its Linux and Windows message loops; the plug-in build permits no
// modal loops.
#if ! JUCE_MODAL_LOOPS_PERMITTED && (JUCE_LINUX || JUCE_WINDOWS) && JUCE_MAJOR_VERSION == 7
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
 #define BRIMSOLT_DISPATCH_NEXT_MESSAGE juce::dispatchNextMessageOnSystemQueue
#elif ! JUCE_MODAL_LOOPS_PERMITTED && JUCE_LINUX && JUCE_MAJOR_VERSION == 8
namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}
 #define BRIMSOLT_DISPATCH_NEXT_MESSAGE juce::detail::dispatchNextMessageOnSystemQueue
#endif

namespace
{
    // Counts the framework's press and release, which start and end its change gesture.
    struct GestureCounter : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++started; }
        void sliderDragEnded (juce::Slider*) override { ++ended; }

        int started = 0;
        int ended = 0;
    };

    juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition,
                              int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, downPosition, now, clicks, dragged };
    }

    // Runs the message loop for a while; false when this build offers no way to do so.
    bool runMessageLoopFor (int milliseconds)
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        return true;
       #elif defined (BRIMSOLT_DISPATCH_NEXT_MESSAGE)
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! BRIMSOLT_DISPATCH_NEXT_MESSAGE (true))
                juce::Thread::sleep (1);

        return true;
       #else
        juce::ignoreUnused (milliseconds);
        return false;
       #endif
    }

    void configure (juce::Slider& slider, double lo, double hi, double interval, double value, int width = 66,
                    int height = 434)
    {
        slider.setSliderStyle (juce::Slider::LinearVertical);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (lo, hi, interval);
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (0, 0, width, height);
    }

    class SliderPress : public ::testing::Test
    {
    protected:
        void SetUp() override { slider.addListener (&gestures); }
        void TearDown() override { slider.removeListener (&gestures); }

        void press (float x, float y)
        {
            downAt = { x, y };
            slider.mouseDown (mouseAt (slider, downAt, downAt));
        }

        void dragTo (float x, float y) { slider.mouseDrag (mouseAt (slider, { x, y }, downAt, 1, true)); }
        void release (float x, float y) { slider.mouseUp (mouseAt (slider, { x, y }, downAt)); }

        void click (float x, float y)
        {
            press (x, y);
            release (x, y);
        }

        void holdLongerThanAClick() { slider.mouseDownTime -= 250; }

        DravikSlider slider;
        GestureCounter gestures;
        juce::Point<float> downAt;
    };
}

//==============================================================================
TEST (SliderHoverTest, FadesInFiveStepsAndStopsItsTimerOnTheSixthTick)
{
    DravikSlider slider;
    slider.setBounds (0, 0, 66, 434);

    slider.mouseEnter (mouseAt (slider, { 10, 10 }, { 10, 10 }));
    EXPECT_TRUE (slider.mouseIsOver);
    EXPECT_TRUE (slider.isTimerRunning());
    EXPECT_EQ (slider.getTimerInterval(), 16);

    for (auto expected : { 0.2f, 0.4f, 0.6f, 0.8f, 1.0f })
    {
        slider.timerCallback();
        EXPECT_FLOAT_EQ (slider.hoverAmount, expected);
        EXPECT_TRUE (slider.isTimerRunning());
    }

    slider.timerCallback();
    EXPECT_FLOAT_EQ (slider.hoverAmount, 1.0f);
    EXPECT_FALSE (slider.isTimerRunning());
}

TEST (SliderHoverTest, LeavingMidFadeReturnsFromTheCurrentStep)
{
    DravikSlider slider;
    slider.setBounds (0, 0, 66, 434);

    slider.mouseEnter (mouseAt (slider, { 10, 10 }, { 10, 10 }));
    for (int i = 0; i < 3; ++i)
        slider.timerCallback();
    EXPECT_FLOAT_EQ (slider.hoverAmount, 0.6f);

    slider.upperArrowHover = slider.lowerArrowHover = true;
    slider.mouseExit (mouseAt (slider, { 10, 10 }, { 10, 10 }));
    EXPECT_FALSE (slider.mouseIsOver);
    EXPECT_FALSE (slider.upperArrowHover);
    EXPECT_FALSE (slider.lowerArrowHover);

    for (auto expected : { 0.4f, 0.2f, 0.0f })
    {
        slider.timerCallback();
        EXPECT_NEAR (slider.hoverAmount, expected, 1.0e-6f);
    }

    EXPECT_TRUE (slider.isTimerRunning());
    slider.timerCallback();
    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_EQ (slider.hoverFrame, 0);
}

TEST (SliderHoverTest, RunsOnTheMessageLoopUntilTheFadeEnds)
{
    DravikSlider slider;
    slider.setBounds (0, 0, 66, 434);

    slider.mouseEnter (mouseAt (slider, { 10, 10 }, { 10, 10 }));

    for (int i = 0; i < 100 && slider.isTimerRunning(); ++i)
        if (! runMessageLoopFor (20))
            GTEST_SKIP() << "no way to run the message loop in this build";

    EXPECT_FLOAT_EQ (slider.hoverAmount, 1.0f);
    EXPECT_FALSE (slider.isTimerRunning());
}

//==============================================================================
TEST_F (SliderPress, SwitchClickStepsAndWrapsWithoutAFrameworkGesture)
{
    struct Case
    {
        double lo, hi, interval, value, expected;
    };

    const Case cases[] = {
        { 0, 1, 1, 0, 1 },
        { 0, 1, 1, 1, 0 },
        { 0, 2, 1, 1, 2 },
        { 0, 2, 1, 2, 0 },
    };

    slider.sliderType = DravikSlider::LinearSwitchVertical;

    for (const auto& c : cases)
    {
        configure (slider, c.lo, c.hi, c.interval, c.value);
        click (33, 200);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.expected) << "from " << c.value;
    }

    EXPECT_EQ (gestures.started, 0);
    EXPECT_EQ (gestures.ended, 0);
}

TEST_F (SliderPress, SwitchLongPressIsReleasedThroughTheFrameworkAndKeepsTheValue)
{
    slider.sliderType = DravikSlider::LinearSwitchVertical;
    configure (slider, 0, 1, 1, 0);

    press (33, 200);
    holdLongerThanAClick();
    release (33, 200);

    EXPECT_DOUBLE_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (gestures.started, 0);
}

TEST_F (SliderPress, FrameworkPressStartsAtSixPixelsWithThatEventsPosition)
{
    for (auto kind : { DravikSlider::LinearSwitchVertical, DravikSlider::TriangleIncrementDecrementButtons })
    {
        gestures = {};
        slider.sliderType = kind;
        configure (slider, 0, 100, 0, 50);

        // The reference is a plain framework slider pressed where the threshold was crossed.
        juce::Slider reference;
        configure (reference, 0, 100, 0, 50);
        reference.mouseDown (mouseAt (reference, { 37, 255 }, { 37, 255 }));

        press (33, 250);
        dragTo (33, 255); // 5 px
        EXPECT_FALSE (slider.dragStarted) << kind;
        EXPECT_EQ (gestures.started, 0) << kind;
        EXPECT_DOUBLE_EQ (slider.getValue(), 50.0) << kind;

        dragTo (37, 255); // hypot (4, 5) = 6.4, taken as 6
        EXPECT_TRUE (slider.dragStarted) << kind;
        EXPECT_EQ (gestures.started, 1) << kind;
        EXPECT_DOUBLE_EQ (slider.getValue(), reference.getValue()) << kind;

        dragTo (37, 300);
        EXPECT_EQ (gestures.started, 1) << kind;
        EXPECT_LT (slider.getValue(), reference.getValue()) << kind;

        release (37, 300);
        EXPECT_EQ (gestures.ended, 1) << kind;
        reference.mouseUp (mouseAt (reference, { 37, 255 }, { 37, 255 }));
    }
}

TEST_F (SliderPress, StepperArrowClicksStepAndStopAtTheEnds)
{
    struct Case
    {
        const char* where;
        float y;
        double value, expected;
    };

    // Height 434: the upper arrow line lies at 65.1 and the lower at 325.5.
    const Case cases[] = {
        { "upper arrow", 65.0f, 5, 6 },
        { "upper zone, near edge", 84.0f, 5, 6 },
        { "just outside upper zone", 86.0f, 5, 5 },
        { "lower arrow", 325.0f, 5, 4 },
        { "lower zone, near edge", 306.0f, 5, 4 },
        { "between the arrows", 200.0f, 5, 5 },
        { "upper arrow at the end", 65.0f, 10, 10 },
        { "lower arrow at the start", 325.0f, 0, 0 },
    };

    slider.sliderType = DravikSlider::TriangleIncrementDecrementButtons;

    for (const auto& c : cases)
    {
        configure (slider, 0, 10, 1, c.value);
        click (33, c.y);
        EXPECT_DOUBLE_EQ (slider.getValue(), c.expected) << c.where;
    }

    EXPECT_EQ (gestures.started, 0);
}

TEST_F (SliderPress, StepperWithOverlappingZonesRaisesTheValue)
{
    slider.sliderType = DravikSlider::TriangleIncrementDecrementButtons;
    configure (slider, 0, 10, 1, 5, 66, 60); // lines at 9 and 45

    click (33, 27);
    EXPECT_DOUBLE_EQ (slider.getValue(), 6.0);
}

TEST_F (SliderPress, StepperPressOnAnArrowHandsOverThePressButNoDrags)
{
    slider.sliderType = DravikSlider::TriangleIncrementDecrementButtons;
    configure (slider, 0, 100, 0, 50);

    press (33, 65);
    EXPECT_TRUE (slider.pressedOnArrow);

    dragTo (33, 71);
    EXPECT_EQ (gestures.started, 1);
    const auto afterPress = slider.getValue();

    dragTo (33, 300);
    EXPECT_DOUBLE_EQ (slider.getValue(), afterPress);

    release (33, 300);
    EXPECT_EQ (gestures.ended, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), afterPress);
}

TEST_F (SliderPress, DoubleClickIsIgnoredOnlyByTheStepper)
{
    struct Case
    {
        int kind;
        double expected;
    };

    const Case cases[] = {
        { DravikSlider::TriangleIncrementDecrementButtons, 7 },
        { DravikSlider::LinearSwitchVertical, 2 },
        { DravikSlider::LinearVertical, 2 },
        { DravikSlider::Rotary, 2 },
    };

    for (const auto& c : cases)
    {
        slider.sliderType = c.kind;
        configure (slider, 0, 10, 1, 7);
        slider.setDoubleClickReturnValue (true, 2);
        slider.mouseDoubleClick (mouseAt (slider, { 33, 200 }, { 33, 200 }, 2));
        EXPECT_DOUBLE_EQ (slider.getValue(), c.expected) << "kind " << c.kind;
    }
}

TEST_F (SliderPress, OtherKindsPressAndDragThroughTheFramework)
{
    slider.sliderType = DravikSlider::LinearVertical;
    configure (slider, 0, 100, 0, 50);

    juce::Slider reference;
    configure (reference, 0, 100, 0, 50);
    reference.mouseDown (mouseAt (reference, { 33, 100 }, { 33, 100 }));

    press (33, 100);
    EXPECT_EQ (gestures.started, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), reference.getValue());

    release (33, 100);
    EXPECT_EQ (gestures.ended, 1);
    reference.mouseUp (mouseAt (reference, { 33, 100 }, { 33, 100 }));
}

//==============================================================================
TEST (SliderArrowHoverTest, StepperMarksTheArrowUnderThePointerOtherKindsIgnoreMoves)
{
    struct Case
    {
        int kind;
        float y;
        bool upper, lower;
    };

    const Case cases[] = {
        { DravikSlider::TriangleIncrementDecrementButtons, 60.0f, true, false },
        { DravikSlider::TriangleIncrementDecrementButtons, 330.0f, false, true },
        { DravikSlider::TriangleIncrementDecrementButtons, 200.0f, false, false },
        { DravikSlider::LinearVertical, 60.0f, false, false },
        { DravikSlider::LinearSwitchVertical, 330.0f, false, false },
    };

    for (const auto& c : cases)
    {
        DravikSlider slider;
        slider.sliderType = c.kind;
        slider.setBounds (0, 0, 66, 434);
        slider.mouseMove (mouseAt (slider, { 33, c.y }, { 33, c.y }));
        EXPECT_EQ (slider.upperArrowHover, c.upper) << c.kind << " at " << c.y;
        EXPECT_EQ (slider.lowerArrowHover, c.lower) << c.kind << " at " << c.y;
    }
}

TEST (SliderArrowHoverTest, MovingOffAnArrowClearsItsMark)
{
    DravikSlider slider;
    slider.sliderType = DravikSlider::TriangleIncrementDecrementButtons;
    slider.setBounds (0, 0, 66, 434);

    slider.mouseMove (mouseAt (slider, { 33, 60 }, { 33, 60 }));
    slider.mouseMove (mouseAt (slider, { 33, 200 }, { 33, 200 }));
    EXPECT_FALSE (slider.upperArrowHover);
}

//==============================================================================
TEST (SliderValueMappingTest, LinearAndClampedBothWays)
{
    DravikSlider slider;
    slider.setRange (-180.0, 180.0, 0.01);
    slider.setSkewFactor (0.3); // ignored by the mapping

    struct Case
    {
        double value, proportion;
    };

    for (const auto& c : { Case { -180, 0 }, Case { 0, 0.5 }, Case { 90, 0.75 }, Case { 180, 1 },
                           Case { -500, 0 }, Case { 500, 1 } })
        EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (c.value), c.proportion) << c.value;

    for (const auto& c : { Case { -180, 0 }, Case { 0, 0.5 }, Case { 90, 0.75 }, Case { 180, 1 },
                           Case { -180, -0.5 }, Case { 180, 2 } })
        EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (c.proportion), c.value) << c.proportion;
}

TEST (SliderValueMappingTest, EmptyRangeAndNotANumberSitAtTheStart)
{
    DravikSlider slider;
    slider.setRange (5.0, 5.0, 0.0);

    EXPECT_EQ (slider.valueToProportionOfLength (5.0), 0.0);
    EXPECT_EQ (slider.valueToProportionOfLength (9.0), 0.0);
    EXPECT_EQ (slider.proportionOfLengthToValue (0.7), 5.0);

    slider.setRange (0.0, 10.0, 0.0);
    EXPECT_EQ (slider.valueToProportionOfLength (std::nan ("")), 0.0);
    EXPECT_EQ (slider.proportionOfLengthToValue (std::nan ("")), 0.0);
}

TEST (SliderConstructionTest, StartsInertWithTheTrackShadowsFromTheConfiguration)
{
    DravikSlider slider;

    EXPECT_EQ (slider.sliderType, DravikSlider::Rotary);
    EXPECT_FALSE (slider.isTimerRunning());
    EXPECT_EQ (slider.blurRadius, 12u);
    EXPECT_EQ (slider.hoverFrameCount, 5);
    EXPECT_FLOAT_EQ (slider.interpolatedSvgProportion, -1.0f);
    EXPECT_FALSE (slider.glowPathGeometry.has_value());
    EXPECT_FALSE (slider.trackPathGeometry.has_value());

    EXPECT_EQ (slider.glowShadow.getParameters().colour, juce::Colour (0x7fffffffu));
    EXPECT_EQ (slider.glowShadow.getParameters().radius, 24);
    EXPECT_EQ (slider.trackDropShadow2.getParameters().colour, j_config.sliderShadowColours[1]);
    EXPECT_EQ (slider.trackDropShadow2.getParameters().offset, juce::Point<int> (-1, -1));
    EXPECT_EQ (slider.trackInnerShadow1.getParameters().radius, 5);
    EXPECT_EQ (slider.trackInnerShadow3.getParameters().colour, j_config.sliderShadowColours[4]);
}
