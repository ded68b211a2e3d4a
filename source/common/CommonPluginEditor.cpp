/*
 * Builds an editor's sliders, buttons and background from a configuration table, and paints the
 * background as one image rendered in advance. The constructor sets the size first, which places
 * the slider wrappers through resized, and then sets up the sliders and buttons by index into the
 * flat lists of the configuration. A slider gets its style by name, then a range and default, and
 * last an attachment to the parameter tree, whose values win over the earlier ones. Buttons choose
 * among four pictures from their toggle, hover and press state and fit the choice to their bounds
 * at paint time.
 */
#include "CommonPluginEditor.h"

#include "BackgroundLayers.h"
#include "EditorPainting.h"

//==============================================================================
DravikSliderWrapper::DravikSliderWrapper()
{
    addAndMakeVisible (slider);
}

DravikSliderWrapper::~DravikSliderWrapper() = default;

// The slider fills its wrapper, so the editor positions only the wrapper and the slider follows.
void DravikSliderWrapper::resized()
{
    slider.setBounds (getLocalBounds());
}

//==============================================================================
SvgButton::SvgButton()
    : juce::Button ("default")
{
}

SvgButton::~SvgButton() = default;

// Takes ownership of the image and replaces what the slot held. A null image trips the assertion
// in debug builds; in release builds it leaves the slot empty, which paintButton tolerates.
void SvgButton::storeImage (std::unique_ptr<juce::Drawable>& slot, std::unique_ptr<juce::Drawable> image, float scale)
{
    jassert (image != nullptr);

    if (image != nullptr)
        image->setTransform (juce::AffineTransform::scale (scale));

    slot = std::move (image);
}

void SvgButton::setNormalImage (std::unique_ptr<juce::Drawable> image, float scale) { storeImage (normalImage, std::move (image), scale); }
void SvgButton::setDownImage (std::unique_ptr<juce::Drawable> image, float scale)   { storeImage (downImage, std::move (image), scale); }
void SvgButton::setOverImage (std::unique_ptr<juce::Drawable> image, float scale)   { storeImage (overImage, std::move (image), scale); }
void SvgButton::setOverOnImage (std::unique_ptr<juce::Drawable> image, float scale) { storeImage (overOnImage, std::move (image), scale); }

// Returns a borrowed pointer that stays owned by its slot, and null when that slot is empty. The
// over-on picture is reachable for toggle buttons only; other buttons use the remaining three.
juce::Drawable* SvgButton::getImageFor (bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) const noexcept
{
    // A toggle button shows its state, not the press: the framework reports a held-down toggle
    // as highlighted, so it shows its hover picture while pressed.
    if (isToggleable())
    {
        // When on, the down picture serves as the resting state and the over-on picture as its
        // hover state.
        if (getToggleState())
            return shouldDrawButtonAsHighlighted ? overOnImage.get() : downImage.get();

        return shouldDrawButtonAsHighlighted ? overImage.get() : normalImage.get();
    }

    // The press is tested before the highlight because a pressed button normally has the mouse
    // over it too, and the hover picture would otherwise hide the press.
    if (shouldDrawButtonAsDown)
        return downImage.get();

    return shouldDrawButtonAsHighlighted ? overImage.get() : normalImage.get();
}

void SvgButton::drawFitted (juce::Graphics& g, const juce::Drawable& image) const
{
    const auto area = getLocalBounds().toFloat();
    // Centred placement scales the picture to the largest size that fits while keeping its
    // proportions. A 40 by 20 picture in an 80 by 80 button is doubled to 80 by 40, with 20 pixels
    // free above and below.
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred)
                         .getTransformToFit (image.getDrawableBounds(), area);

    // The picture's own transform is applied first, then the fit.
    image.draw (g, 1.0f, fit);
}

void SvgButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // An empty slot draws nothing rather than failing: every user fills all four.
    if (auto* image = getImageFor (shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown))
        drawFitted (g, *image);

    // The overlay is drawn last so that it lies on top of the state picture, and it is the same in
    // every state.
    if (overlay != nullptr)
        drawFitted (g, *overlay);
}

//==============================================================================
namespace
{
    // What a style name does beyond the framework style and the drawing kind.
    enum class StyleExtra
    {
        none,
        rotaryWithStops,
        rotaryLooping,
        noDoubleClickReturn
    };

    // Pairs the framework's slider style, which decides how dragging works, with the slider's own
    // drawing kind. Both are needed because several names share one framework style: five rows use
    // LinearVertical and differ in drawing kind.
    struct StyleRow
    {
        const char* name;
        juce::Slider::SliderStyle style;
        int sliderType;
        StyleExtra extra;
    };

    // Compared in this order, case-sensitively; the first equal name wins.
    const StyleRow sStyleTable[] = {
        { "Rotary",                            juce::Slider::Rotary,           DravikSlider::Rotary,                            StyleExtra::rotaryWithStops },
        { "RotaryLooping",                     juce::Slider::Rotary,           DravikSlider::Rotary,                            StyleExtra::rotaryLooping },
        { "LinearVertical",                    juce::Slider::LinearVertical,   DravikSlider::LinearVertical,                    StyleExtra::none },
        { "LinearSwitchVertical",              juce::Slider::LinearVertical,   DravikSlider::LinearSwitchVertical,              StyleExtra::noDoubleClickReturn },
        { "TriangleIncrementDecrementButtons", juce::Slider::LinearVertical,   DravikSlider::TriangleIncrementDecrementButtons, StyleExtra::none },
        { "LinearVerticalAnimatedSVG",         juce::Slider::LinearVertical,   DravikSlider::LinearVerticalAnimatedSVG,         StyleExtra::none },
        { "LinearVerticalMiddleAnimatedSVG",   juce::Slider::LinearVertical,   DravikSlider::LinearVerticalMiddleAnimatedSVG,   StyleExtra::none },
        { "LinearHorizontalOverlay",           juce::Slider::LinearHorizontal, DravikSlider::LinearHorizontalOverlay,           StyleExtra::none },
    };

    // Returns a pointer into the static table, or null for an unknown name, in which case
    // setUpSlider keeps the plain rotary style it set beforehand.
    const StyleRow* findStyle (const juce::String& name)
    {
        for (const auto& row : sStyleTable)
            if (name == row.name)
                return &row;

        return nullptr;
    }

    void applyStyle (DravikSlider& slider, const StyleRow& row)
    {
        slider.setSliderStyle (row.style);
        slider.sliderType = row.sliderType;

        switch (row.extra)
        {
            case StyleExtra::rotaryWithStops:
                // Angles run clockwise from 12 o'clock, so the travel is 270 degrees from 12
                // o'clock to 9 o'clock, and half way lies at 135 degrees. The last argument makes
                // a drag stop at the ends instead of jumping across the gap.
                slider.setRotaryParameters (0.0f, 1.5f * juce::MathConstants<float>::pi, true);
                break;

            case StyleExtra::rotaryLooping:
                // Middle of the range at 12 o'clock, both ends at 6 o'clock, one turn apart.
                slider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
                break;

            case StyleExtra::noDoubleClickReturn:
                slider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
                break;

            case StyleExtra::none:
                break;
        }
    }

    // Kind 0 takes its range from start, end and interval; kind 1 makes the slider step through
    // choice indices, so three choices give 0, 1 and 2. Other kinds leave the slider's range as it
    // is. The range is set before the value because the slider limits a value to its current
    // range.
    void applyRange (juce::Slider& slider, const ParameterSpec& spec)
    {
        if (spec.kind == 0)
        {
            slider.setRange ((double) spec.start, (double) spec.end, (double) spec.interval);
            slider.setValue ((double) spec.defaultValue, juce::dontSendNotification);
        }
        else if (spec.kind == 1)
        {
            slider.setRange (0.0, (double) spec.choices.size() - 1.0, 1.0);
            slider.setValue ((double) spec.defaultIndex, juce::dontSendNotification);
        }
    }

    // JUCE 8 builds fonts from FontOptions, while earlier major versions take height and style
    // directly; both branches give 12 point high bold text.
    juce::Font versionLabelFont()
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (12.0f, juce::Font::bold));
       #else
        return juce::Font (12.0f, juce::Font::bold);
       #endif
    }

    using EditorPainting::pictureFrom;
} // namespace

//==============================================================================
CommonAudioProcessorEditor::CommonAudioProcessorEditor (CommonAudioProcessor& processorToUse, const jproj_config& configToUse,
                                                        BackgroundRendering rendering)
    : juce::AudioProcessorEditor (processorToUse),
      commonProcessor (processorToUse),
      config (configToUse)
{
    setUpVersionLabel();

    // The framework lays the wrappers out at once, through resized.
    setSize (editorWidth, editorHeight);

    for (int i = 0; i < numSliders; ++i)
        setUpSlider (i);

    for (int j = 0; j < numButtons; ++j)
        setUpButton (j);

    // Virtual dispatch reaches this class's version here, also while a derived editor is built;
    // an editor that replaces the image anyway spares the work.
    if (rendering == BackgroundRendering::base)
        preRenderStaticBackground();
}

// Detaches the sliders from their look-and-feel while they still exist, since JUCE asserts when a
// look-and-feel is destroyed while a component still refers to it.
CommonAudioProcessorEditor::~CommonAudioProcessorEditor()
{
    for (auto& wrapper : sliderWrappers)
        wrapper.slider.setLookAndFeel (nullptr);
}

void CommonAudioProcessorEditor::setUpVersionLabel()
{
    versionLabel.setFont (versionLabelFont());
    versionLabel.setText (juce::String ("v") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setBounds (14, 574, 50, 10);
    addAndMakeVisible (versionLabel);
    versionLabel.setAlpha (0.5f);
    // This has to come after addAndMakeVisible, which would show the label again. The label is
    // therefore laid out and ready but stays hidden until something makes it visible.
    versionLabel.setVisible (false);
}

// The order matters: the rotary style is the fallback for the named one, and the attachment comes
// last so that the parameter has the final word. The index must lie below numSliders, as nothing
// here checks it.
void CommonAudioProcessorEditor::setUpSlider (int index)
{
    auto& wrapper = sliderWrappers[(size_t) index];
    auto& slider = wrapper.slider;

    slider.setSliderStyle (juce::Slider::Rotary);
    addAndMakeVisible (wrapper);

    if (auto* row = findStyle (config.sliderStyles[(size_t) index]))
        applyStyle (slider, *row);

    applyRange (slider, config.paramSpecs[index]);

    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // With both flags false no value popup appears on dragging or hovering.
    slider.setPopupDisplayEnabled (false, false, this, 2000);
    slider.setTextValueSuffix (config.paramNames[(size_t) index]);
    slider.setComponentID (config.paramIds[(size_t) index]);
    // The default is written before the attachment exists. Written afterwards, it would be passed
    // on to the parameter and overwrite the value the processor holds.
    slider.setValue ((double) config.paramDefaults[(size_t) index], juce::sendNotificationAsync);

    // Takes over range, value and double-click return from the parameter; binds nothing when no
    // parameter has this id.
    sliderAttachments[(size_t) index] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        commonProcessor.valueTreeState, config.paramIds[(size_t) index], slider);

    // Keeps the wrapper's drawing in an image, so repainting the background around it does not
    // redraw the slider until the slider itself asks for a repaint.
    wrapper.setBufferedToImage (true);
}

void CommonAudioProcessorEditor::setUpButton (int index)
{
    auto& button = buttons[(size_t) index];
    // Each button owns four consecutive entries in the order normal, down, over, over-on: button 2
    // reads entries 8 to 11.
    const auto first = (size_t) (4 * index);
    const auto scale = config.buttonImageScales[(size_t) index];

    button.setComponentID ("button" + juce::String (index));

    auto picture = [this, first] (size_t slot) { return pictureFrom (config.buttonImages[first + slot],
                                                                     config.buttonImageSizes[first + slot]); };
    button.setNormalImage (picture (0), scale);
    button.setDownImage (picture (1), scale);
    button.setOverImage (picture (2), scale);
    button.setOverOnImage (picture (3), scale);

    // A size of zero marks a button without an overlay; a picture that cannot be made also leaves
    // the overlay empty.
    if (config.buttonOverlayImageSizes[(size_t) index] != 0)
    {
        if (auto overlay = pictureFrom (config.buttonOverlayImages[(size_t) index],
                                        config.buttonOverlayImageSizes[(size_t) index]))
        {
            // Scaling about the centre of the bounds halves the overlay without moving it: bounds
            // from 0 to 40 shrink to 10 to 30, still centred on 20. The centre is read before the
            // transform is set.
            const auto centre = overlay->getDrawableBounds().getCentre();
            overlay->setDrawableTransform (juce::AffineTransform::scale (0.5f, 0.5f, centre.x, centre.y));
            button.overlay = std::move (overlay);
        }
    }

    // Positions and sizes are flat lists of pairs, so button 1 takes x and y from entries 2 and 3,
    // and width and height from the same entries of the size list.
    button.setBounds (config.buttonPositions[(size_t) (2 * index)], config.buttonPositions[(size_t) (2 * index + 1)],
                      config.buttonSizes[(size_t) (2 * index)], config.buttonSizes[(size_t) (2 * index + 1)]);

    // Both calls are needed: the first makes getImageFor choose pictures by toggle state, the
    // second makes a click flip that state.
    if (config.buttonToggleable[(size_t) index])
    {
        button.setToggleable (true);
        button.setClickingTogglesState (true);
    }

    button.addListener (this);
    addAndMakeVisible (button);
}

//==============================================================================
void CommonAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Without a rendered image, as when a derived editor declined the base rendering and has not
    // supplied its own, nothing is painted here.
    if (backgroundImage.isValid() && ! g.isClipEmpty())
        g.drawImageAt (backgroundImage, 0, 0);
}

void CommonAudioProcessorEditor::resized()
{
    const auto& positions = config.sliderPositions;
    const auto& sizes = config.sliderSizes;

    if (positions.empty())
        return;

    // A short list leaves the wrappers it has no entries for where they are.
    for (size_t i = 0; i < (size_t) numSliders; ++i)
    {
        // Tests the higher index of the pair in both lists. With five positions, sliders 0 and 1
        // are placed and slider 2 stops the loop, since it needs entry 5.
        if (2 * i + 1 >= positions.size() || 2 * i + 1 >= sizes.size())
            break;

        sliderWrappers[i].setBounds ((int) positions[2 * i], (int) positions[2 * i + 1], sizes[2 * i], sizes[2 * i + 1]);
    }
}

void CommonAudioProcessorEditor::preRenderStaticBackground()
{
    // The layers set every pixel, so the image needs no clearing first.
    backgroundImage = juce::Image (juce::Image::ARGB, editorWidth, editorHeight, false);

    // Only the glow colours' red, green and blue count; the alphas are the glows' own.
    const auto bottomGlow = config.backgroundBottomGlowColour;
    const auto topGlow = config.backgroundTopGlowColour;
    const auto edgeGlow = config.backgroundTopEdgeGlowColour;

    using Layer = BackgroundLayers::VerticalGradient;
    // The numbers beside the colours are heights in pixels. The bottom glow rises from clear at
    // 444 to alpha 76 of 255, about 30 percent, at 600; the two upper glows start at alpha 26,
    // about 10 percent, and are clear at 390 and 84. The casts to uint8 select the overload of
    // withAlpha that counts from 0 to 255; a float would be read as 0 to 1.
    BackgroundLayers::compose (backgroundImage, Layer { config.backgroundTopColour, 0.0f, config.backgroundBottomColour, 600.0f },
                               EditorPainting::ditherNoise (0.05f),
                               { Layer { bottomGlow.withAlpha ((juce::uint8) 0), 444.0f, bottomGlow.withAlpha ((juce::uint8) 76), 600.0f },
                                 Layer { topGlow.withAlpha ((juce::uint8) 26), 0.0f, topGlow.withAlpha ((juce::uint8) 0), 390.0f },
                                 Layer { edgeGlow.withAlpha ((juce::uint8) 26), 0.0f, edgeGlow.withAlpha ((juce::uint8) 0), 84.0f } });
}
