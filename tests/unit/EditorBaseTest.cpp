/*
 * Checks how the editor's base class builds itself from a jproj_config: layout, stacking order,
 * slider styles, ranges and arcs, button pictures and overlays, and the two-way link between
 * sliders and parameters. The fixture holds the processor; a test then opens an editor on it,
 * mostly through a subclass with an empty button handler, and hands over either the default
 * configuration or an altered copy. Expected values are literals, or come from j_config where a
 * test asks whether a setting is passed through. The last test uses the product's own editor,
 * since it goes through createEditor and state restoring.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
    // The base alone; the product's reaction to the buttons is not needed here.
    struct BaseOnlyEditor : CommonAudioProcessorEditor
    {
        using CommonAudioProcessorEditor::CommonAudioProcessorEditor;
        void buttonClicked (juce::Button*) override {}
    };

    constexpr float sPi = juce::MathConstants<float>::pi;

    // GoogleTest builds a new fixture for each TEST_F, so a test starts from a fresh processor.
    // Editors are locals of the test body and are therefore destroyed before the processor they
    // were built on.
    class EditorBase : public ::testing::Test
    {
    protected:
        // The index is shared with the configuration's arrays: wrapper i, paramIds[i] and
        // paramSpecs[i] belong together, with i from 0 to 4.
        DravikSlider& slider (CommonAudioProcessorEditor& e, int i) { return e.sliderWrappers[(size_t) i].slider; }

        juce::RangedAudioParameter& parameter (int i)
        {
            // getParameter yields null for an unknown ID and the result is dereferenced here, so
            // the index must name an ID that the processor's tree holds.
            return *processor.valueTreeState.getParameter (j_config.paramIds[(size_t) i]);
        }

        // The raw value is in the parameter's own units, not 0 to 1, so tests compare it with
        // numbers such as 100. The ID comes from j_config, so the real parameter is read even when
        // the editor under test was given an unbound slider.
        float parameterValue (int i) { return processor.valueTreeState.getRawParameterValue (j_config.paramIds[(size_t) i])->load(); }

        // A configuration whose slider `index` is bound to no parameter, so that only the
        // configuration decides how that slider is set up.
        static jproj_config unboundConfig (int index)
        {
            // Works on a copy; j_config is shared by the tests and must stay as it is.
            jproj_config config = j_config;
            // The ID has to be one that the processor does not know, otherwise the slider would be
            // attached after all.
            config.paramIds[(size_t) index] = "unbound";
            return config;
        }

        BrimsoltAudioProcessor processor;
    };

    struct StyleCase
    {
        const char* name;
        juce::Slider::SliderStyle style;
        // Kept apart from the JUCE style because several names share one style: LinearVertical
        // appears below with the kinds 1, 3, 4, 6 and 7.
        int sliderType;
        // Zero is a real angle, the start of "Rotary", so only a negative number can serve as the
        // marker. Start and end are looked at separately.
        float startAngle, endAngle; // negative: the framework's default arc
        bool stopAtEnd;
    };
} // namespace

//==============================================================================
TEST_F (EditorBase, BuiltInLayoutPlacesEveryChild)
{
    BaseOnlyEditor editor (processor);

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (1065, 600));
    EXPECT_FALSE (editor.isResizable());

    // Each row is x, y, width, height in the editor's coordinates, in parameter order. Row 0 is
    // the square knob, the others are the vertical sliders.
    const juce::Rectangle<int> wrappers[] = { { 409, 59, 449, 449 }, { 97, 67, 66, 434 }, { 197, 67, 66, 434 },
                                              { 297, 67, 66, 434 }, { 902, 67, 66, 434 } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (editor.sliderWrappers[i].getBounds(), wrappers[i]) << "wrapper " << i;
        // The slider's bounds are relative to its wrapper, so { 97, 67, 66, 434 } turns into { 0,
        // 0, 66, 434 }.
        EXPECT_EQ (editor.sliderWrappers[i].slider.getBounds(), wrappers[i].withZeroOrigin());
        // setBufferedToImage installs a cached image object, so a null pointer here means that the
        // wrapper is painted without a buffer.
        EXPECT_NE (editor.sliderWrappers[i].getCachedComponentImage(), nullptr) << "wrapper " << i << " is not buffered";
    }

    const juce::Rectangle<int> buttons[] = { { 1002, 537, 32, 32 }, { 956, 112, 85, 39 }, { 958, 153, 81, 31 }, { 958, 197, 81, 31 } };
    for (size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ (editor.buttons[j].getBounds(), buttons[j]) << "button " << j;
        EXPECT_EQ (editor.buttons[j].getComponentID(), "button" + juce::String ((int) j));
        // isVisible reads the button's own flag, so the editor need not be on screen. All four are
        // visible in the base; the product's editor opens with just button 0 showing.
        EXPECT_TRUE (editor.buttons[j].isVisible());
        EXPECT_EQ (editor.buttons[j].isToggleable(), j == 0) << "button " << j;
    }

    EXPECT_EQ (editor.versionLabel.getBounds(), juce::Rectangle<int> (14, 574, 50, 10));
}

TEST_F (EditorBase, ChildrenLieInTheirOrderBackToFront)
{
    BaseOnlyEditor editor (processor);

    std::vector<juce::Component*> expected { &editor.versionLabel };
    for (auto& wrapper : editor.sliderWrappers)
        expected.push_back (&wrapper);
    for (auto& button : editor.buttons)
        expected.push_back (&button);

    // JUCE lists children from back to front, and a later child is painted over an earlier one and
    // is hit first. Comparing the whole list also catches a missing or an additional child.
    const auto& children = editor.getChildren();
    EXPECT_EQ (std::vector<juce::Component*> (children.begin(), children.end()), expected);
}

TEST_F (EditorBase, VersionLabelIsPreparedButHidden)
{
    BaseOnlyEditor editor (processor);
    const auto& label = editor.versionLabel;

    EXPECT_FALSE (label.isVisible());
    // The label is a child from the start, so showing it later takes no more than its visible
    // flag.
    EXPECT_EQ (label.getParentComponent(), &editor);
    EXPECT_EQ (label.getText(), "v1.0.5");
    EXPECT_TRUE (label.getFont().isBold());
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
    // With 255 steps, 0.5 lies between 127/255 (0.498) and 128/255 (0.502); a tolerance of one
    // step accepts either.
    EXPECT_NEAR (label.getAlpha(), 0.5f, 1.0f / 255.0f); // the framework keeps alpha in 8 bits
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
}

TEST_F (EditorBase, SlidersCarryTheirParameterSettings)
{
    BaseOnlyEditor editor (processor);

    for (int i = 0; i < 5; ++i)
    {
        auto& s = slider (editor, i);
        const auto& spec = j_config.paramSpecs[i];

        EXPECT_EQ (s.getComponentID(), j_config.paramIds[(size_t) i]);
        // The parameter's name is carried in the text suffix, although the slider has no text box
        // that would show it.
        EXPECT_EQ (s.getTextValueSuffix(), juce::String (j_config.paramNames[(size_t) i]));
        EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (s.isTextBoxEditable());
        EXPECT_DOUBLE_EQ (s.getMinimum(), spec.start);
        EXPECT_DOUBLE_EQ (s.getMaximum(), spec.end);
        // 0.01 has no exact float value: once it has been through a float it is off by about
        // 2e-10, too much for EXPECT_DOUBLE_EQ.
        EXPECT_NEAR (s.getInterval(), 0.01, 1e-6);
        // The slider's own kind and the JUCE style are two settings, and both have to agree with
        // the configured style.
        EXPECT_EQ (s.sliderType, i == 0 ? DravikSlider::Rotary : DravikSlider::LinearVertical) << "slider " << i;
        EXPECT_EQ (s.getSliderStyle(), i == 0 ? juce::Slider::Rotary : juce::Slider::LinearVertical);
    }
}

TEST_F (EditorBase, StyleNamesChooseStyleKindAndArc)
{
    // Reading the default arc from a plain slider keeps the rows marked negative independent of
    // JUCE's actual numbers.
    const juce::Slider plain;
    const auto defaultArc = plain.getRotaryParameters();

    // Angles run clockwise from the top, so "RotaryLooping" makes a full turn from the bottom, pi
    // to 3 pi, and does not stop at its end. The last three names match no style: they still give
    // a rotary slider, but with JUCE's default arc instead of the 0 to 1.5 pi that "Rotary" sets.
    // One trailing space is enough to miss a match.
    const StyleCase cases[] = {
        { "Rotary", juce::Slider::Rotary, 0, 0.0f, 1.5f * sPi, true },
        { "RotaryLooping", juce::Slider::Rotary, 0, sPi, 3.0f * sPi, false },
        { "LinearVertical", juce::Slider::LinearVertical, 1, -1, -1, true },
        { "LinearSwitchVertical", juce::Slider::LinearVertical, 6, -1, -1, true },
        { "TriangleIncrementDecrementButtons", juce::Slider::LinearVertical, 7, -1, -1, true },
        { "LinearVerticalAnimatedSVG", juce::Slider::LinearVertical, 3, -1, -1, true },
        { "LinearVerticalMiddleAnimatedSVG", juce::Slider::LinearVertical, 4, -1, -1, true },
        { "LinearHorizontalOverlay", juce::Slider::LinearHorizontal, 8, -1, -1, true },
        { "rotarylooping", juce::Slider::Rotary, 0, -1, -1, true }, // names match case-sensitively
        { "LinearVertical ", juce::Slider::Rotary, 0, -1, -1, true },
        { "", juce::Slider::Rotary, 0, -1, -1, true },
    };

    for (const auto& c : cases)
    {
        // Configuration and editor are built anew for each row, so no style or arc is left over
        // from the row before.
        auto config = unboundConfig (2);
        config.sliderStyles[2] = c.name;
        BaseOnlyEditor editor (processor, config);
        const auto& s = slider (editor, 2);
        const auto arc = s.getRotaryParameters();
        const auto start = c.startAngle < 0 ? defaultArc.startAngleRadians : c.startAngle;
        const auto end = c.endAngle < 0 ? defaultArc.endAngleRadians : c.endAngle;

        EXPECT_EQ (s.getSliderStyle(), c.style) << '"' << c.name << '"';
        EXPECT_EQ (s.sliderType, c.sliderType) << '"' << c.name << '"';
        EXPECT_FLOAT_EQ (arc.startAngleRadians, start) << '"' << c.name << '"';
        EXPECT_FLOAT_EQ (arc.endAngleRadians, end) << '"' << c.name << '"';
        EXPECT_EQ (arc.stopAtEnd, c.stopAtEnd) << '"' << c.name << '"';
    }
}

TEST_F (EditorBase, AttachedSwitchReturnsToItsParameterDefaultAgain)
{
    jproj_config config = j_config;
    config.sliderStyles[1] = "LinearSwitchVertical";
    BaseOnlyEditor editor (processor, config);

    // Slider 1 keeps its parameter here. The JUCE attachment enables the double-click return and
    // takes the value from the parameter's default, 100, so the switch style must not leave it
    // disabled.
    EXPECT_TRUE (slider (editor, 1).isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider (editor, 1).getDoubleClickReturnValue(), 100.0);
}

TEST_F (EditorBase, KnobPutsDirectionsAtTheirClockPositions)
{
    BaseOnlyEditor editor (processor);
    auto& knob = slider (editor, 0);
    const auto arc = knob.getRotaryParameters();

    // Pairs of a value in degrees and its clockwise angle from the top: 90 points right, -90
    // points left, and both ends of the range meet at the bottom.
    const std::pair<double, float> cases[] = { { 0.0, 0.0f }, { 90.0, 0.5f * sPi }, { -90.0, 1.5f * sPi },
                                               { -180.0, sPi }, { 180.0, sPi } };
    for (const auto& [value, clockAngle] : cases)
    {
        // The angle is found as the knob's arc defines it. With an arc from pi to 3 pi and a range
        // of -180 to 180, the value 90 has proportion 0.75 and comes to 2.5 pi.
        const auto angle = arc.startAngleRadians
                         + (float) knob.valueToProportionOfLength (value) * (arc.endAngleRadians - arc.startAngleRadians);
        // remainder drops whole turns and brings the difference into -pi to pi, so 2.5 pi counts
        // as 0.5 pi. fmod would not do: a difference just below a full turn would stay near 2 pi.
        EXPECT_NEAR (std::remainder (angle - clockAngle, 2.0f * sPi), 0.0f, 1e-5f) << value;
    }
}

TEST_F (EditorBase, RangeFollowsTheParameterKind)
{
    struct KindCase
    {
        int kind;
        std::vector<const char*> choices;
        double minimum, maximum, interval, value;
    };

    // The last four numbers of a row are the expected minimum, maximum, interval and value. The
    // four choices give the indices 0 to 3 in steps of 1, so start, end and interval of the spec
    // play no part there. Kind 7 leaves JUCE's 0 to 10 range in place, which cuts the start value
    // 100 down to 10.
    const KindCase cases[] = {
        { 0, {}, -5.0, 5.0, 0.5, 2.0 },                 // continuous; then the start value 2
        { 1, { "a", "b", "c", "d" }, 0.0, 3.0, 1.0, 2.0 }, // choice
        { 7, {}, 0.0, 10.0, 0.0, 10.0 },                // no parameter: the framework's range, value clamped
    };

    for (const auto& c : cases)
    {
        auto config = unboundConfig (4);
        // This must be a reference; changes to a copied spec would not reach the configuration
        // that the editor gets.
        auto& spec = config.paramSpecs[4];
        spec.kind = c.kind;
        spec.start = -5.0f;
        spec.end = 5.0f;
        spec.interval = 0.5f;
        // defaultValue 1 and defaultIndex 3 both differ from the 2 in paramDefaults, so the value
        // check tells which of them sets the slider's start.
        spec.defaultValue = 1.0f;
        spec.choices = c.choices;
        spec.defaultIndex = 3;
        config.paramDefaults[4] = c.kind == 7 ? 100.0f : 2.0f;

        BaseOnlyEditor editor (processor, config);
        const auto& s = slider (editor, 4);

        EXPECT_DOUBLE_EQ (s.getMinimum(), c.minimum) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ (s.getMaximum(), c.maximum) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ (s.getInterval(), c.interval) << "kind " << c.kind;
        EXPECT_DOUBLE_EQ (s.getValue(), c.value) << "kind " << c.kind;
    }
}

TEST_F (EditorBase, UnboundSliderChangesNoParameter)
{
    BaseOnlyEditor editor (processor, unboundConfig (4));
    // Synchronous notification runs the listeners before setValue returns, so a wrongly bound
    // parameter would already have changed at the checks below.
    slider (editor, 4).setValue (42.0, juce::sendNotificationSync);

    // Both numbers are the parameters' defaults; 42 in either place would mean that the slider is
    // still connected.
    EXPECT_FLOAT_EQ (parameterValue (4), 100.0f);
    EXPECT_FLOAT_EQ (parameterValue (0), 0.0f);
}

TEST_F (EditorBase, EmptySliderPositionsLeaveTheWrappersUnplaced)
{
    jproj_config config = j_config;
    // With no positions to read, the constructor must neither index the list nor invent a place;
    // the wrappers keep the empty bounds a component starts with.
    config.sliderPositions.clear();
    BaseOnlyEditor editor (processor, config);

    for (auto& wrapper : editor.sliderWrappers)
        EXPECT_TRUE (wrapper.getBounds().isEmpty());
}

TEST_F (EditorBase, ButtonsShowTheirConfiguredPictures)
{
    BaseOnlyEditor editor (processor);

    for (size_t j = 0; j < 4; ++j)
    {
        auto& b = editor.buttons[j];
        // The order normal, down, over, overOn is that of the configuration's picture arrays, four
        // entries to a button: button 2, slot 1 is entry 9.
        juce::Drawable* slots[] = { b.normalImage.get(), b.downImage.get(), b.overImage.get(), b.overOnImage.get() };

        for (size_t k = 0; k < 4; ++k)
        {
            // ASSERT rather than EXPECT, because the slot is dereferenced below.
            ASSERT_NE (slots[k], nullptr) << "button " << j << " slot " << k;
            const auto expected = juce::Drawable::createFromImageData (j_config.buttonImages[4 * j + k],
                                                                       (size_t) j_config.buttonImageSizes[4 * j + k]);
            EXPECT_TRUE (slots[k]->getTransform().isIdentity()); // scale 1
            EXPECT_TRUE (samePixels (render (*slots[k]), render (*expected))) << "button " << j << " slot " << k;
        }
    }
}

TEST_F (EditorBase, OnlyTheLicenceButtonsCarryHalfScaleOverlays)
{
    BaseOnlyEditor editor (processor);

    EXPECT_EQ (editor.buttons[0].overlay, nullptr);
    EXPECT_EQ (editor.buttons[1].overlay, nullptr);

    for (size_t j : { 2u, 3u })
    {
        const auto& overlay = editor.buttons[j].overlay;
        ASSERT_NE (overlay, nullptr) << "button " << j;

        const auto c = overlay->getDrawableBounds().getCentre();
        const auto transform = overlay->getTransform();
        EXPECT_EQ (c.transformedBy (transform), c);
        // The centre stays put while a point 10 right and 4 down of it lands 5 right and 2 down.
        // Together the two checks pin a scale of one half on both axes about the picture's centre,
        // not about its origin.
        EXPECT_EQ ((c + juce::Point<float> (10.0f, 4.0f)).transformedBy (transform), c + juce::Point<float> (5.0f, 2.0f));

        auto expected = juce::Drawable::createFromImageData (j_config.buttonOverlayImages[j], (size_t) j_config.buttonOverlayImageSizes[j]);
        // The expected picture borrows the overlay's transform, so the pixel comparison judges the
        // content alone; the scale was settled above.
        expected->setTransform (transform);
        EXPECT_TRUE (samePixels (render (*overlay), render (*expected))) << "button " << j;
    }
}

TEST_F (EditorBase, OverlaySizeZeroMeansNoOverlay)
{
    jproj_config config = j_config;
    config.buttonOverlayImageSizes[2] = 0; // the pointer still names a picture
    BaseOnlyEditor editor (processor, config);

    EXPECT_EQ (editor.buttons[2].overlay, nullptr);
    // Button 3 still has its overlay, so a zero size affects just the button it belongs to.
    EXPECT_NE (editor.buttons[3].overlay, nullptr);
}

//==============================================================================
TEST_F (EditorBase, DoubleClickOrAltClickReturnsEverySliderToItsDefault)
{
    BaseOnlyEditor editor (processor);
    const float defaults[] = { 0.0f, 100.0f, 100.0f, 100.0f, 100.0f };

    for (int i = 0; i < 5; ++i)
    {
        auto& s = slider (editor, i);
        const auto centre = s.getLocalBounds().getCentre().toFloat();

        for (bool altClick : { false, true })
        {
            // 37 is none of the defaults. Setting it before each gesture keeps the alt-click from
            // passing on what the double-click left behind.
            s.setValue (37.0, juce::sendNotificationSync);
            ASSERT_FLOAT_EQ (parameterValue (i), 37.0f);

            if (altClick)
            {
                // Alt with a single click is JUCE's shortcut for the double-click return. The
                // events go straight to the slider's handlers, so no window or message loop is
                // needed.
                const juce::ModifierKeys alt (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
                s.mouseDown (mouseEventFor (s, centre, alt));
                s.mouseUp (mouseEventFor (s, centre, alt));
            }
            else
            {
                s.mouseDoubleClick (mouseEventFor (s, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 2));
            }

            EXPECT_FLOAT_EQ (parameterValue (i), defaults[i]) << "slider " << i << (altClick ? " alt-click" : " double-click");
            EXPECT_DOUBLE_EQ (s.getValue(), defaults[i]);
        }
    }
}

TEST_F (EditorBase, SliderAndParameterMoveEachOther)
{
    BaseOnlyEditor editor (processor);
    // Row i belongs to slider i: first the value set on the slider, then the one set from the host
    // side. The rows include 0 and 150 as well as values in steps of 0.01.
    const std::pair<double, double> moves[] = { { -123.45, 45.5 }, { 0.0, 150.0 }, { 12.34, 66.0 }, { 149.99, 0.0 }, { 50.0, 99.99 } };

    for (int i = 0; i < 5; ++i)
    {
        auto& s = slider (editor, i);
        const auto [bySlider, byHost] = moves[i];

        s.setValue (bySlider, juce::sendNotificationSync);
        EXPECT_NEAR (parameterValue (i), bySlider, 1e-3) << "slider " << i;

        auto& p = parameter (i);
        // The host side speaks in 0 to 1, hence the conversion: on a linear range of 0 to 150, 66
        // becomes 0.44.
        p.setValueNotifyingHost (p.convertTo0to1 ((float) byHost));
        // A JUCE attachment updates its slider at once when the change arrives on the message
        // thread. The tolerance absorbs the float round trip and is still smaller than one 0.01
        // step.
        EXPECT_NEAR (s.getValue(), byHost, 1e-3) << "slider " << i;
    }
}

TEST_F (EditorBase, SlidersShowRestoredStatesBeforeAndAfterOpening)
{
    // Takes the state from a separate processor, so the one under test can get these values
    // through setStateInformation alone.
    const auto stateWith = [] (const std::array<float, 5>& values)
    {
        BrimsoltAudioProcessor source;
        for (int i = 0; i < 5; ++i)
        {
            auto* p = source.valueTreeState.getParameter (j_config.paramIds[(size_t) i]);
            p->setValueNotifyingHost (p->convertTo0to1 (values[(size_t) i]));
        }

        juce::MemoryBlock state;
        source.getStateInformation (state);
        return state;
    };

    const std::array<float, 5> beforeOpening { -90.0f, 12.5f, 140.0f, 0.0f, 33.0f };
    const std::array<float, 5> whileOpen { 175.5f, 150.0f, 1.0f, 75.25f, 0.0f };

    const auto first = stateWith (beforeOpening);
    // The first state is loaded before the editor exists, so the sliders must pick the values up
    // while they are being built.
    processor.setStateInformation (first.getData(), (int) first.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* product = dynamic_cast<BrimsoltAudioProcessorEditor*> (editor.get());
    ASSERT_NE (product, nullptr);

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (slider (*product, i).getValue(), beforeOpening[(size_t) i], 1e-3) << "slider " << i;

    const auto second = stateWith (whileOpen);
    // Now the editor is open, and the same sliders have to follow the restored parameters without
    // being rebuilt.
    processor.setStateInformation (second.getData(), (int) second.getSize());

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (slider (*product, i).getValue(), whileOpen[(size_t) i], 1e-3) << "slider " << i;
}
