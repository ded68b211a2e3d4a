#pragma once

#include "CommonPluginProcessor.h"
#include "DravikSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

//==============================================================================
/** Holds one custom slider and keeps it filling its whole area.

    The editor positions, sizes and buffers the wrapper, so the slider's costly drawing is
    only redone when the slider itself asks for a repaint.
*/
class DravikSliderWrapper : public juce::Component
{
public:
    DravikSliderWrapper();
    ~DravikSliderWrapper() override;

    void resized() override;

    DravikSlider slider;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikSliderWrapper)
};

//==============================================================================
/** A button drawn entirely from four state pictures and an optional overlay.

    A plain button shows `downImage` while held down, `overImage` under the pointer and
    `normalImage` otherwise. A toggleable button shows `normalImage` / `overImage` while off
    and `downImage` / `overOnImage` while on. Each picture is fitted, centred and with its
    aspect ratio kept, into the button's bounds; `overlay` is fitted the same way on top.
    All four state pictures must be set before the button is painted.
*/
class SvgButton : public juce::Button
{
public:
    SvgButton();
    ~SvgButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Each setter gives the picture a uniform scale as its component transform, then stores it,
    // destroying the picture that the slot held before.
    void setNormalImage (std::unique_ptr<juce::Drawable> image, float scale);
    void setDownImage (std::unique_ptr<juce::Drawable> image, float scale);
    void setOverImage (std::unique_ptr<juce::Drawable> image, float scale);
    void setOverOnImage (std::unique_ptr<juce::Drawable> image, float scale);

    /** The state picture that paintButton draws for these flags; null if that slot is empty. */
    juce::Drawable* getImageFor (bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) const noexcept;

    std::unique_ptr<juce::Drawable> normalImage;
    std::unique_ptr<juce::Drawable> downImage;
    std::unique_ptr<juce::Drawable> overImage;
    std::unique_ptr<juce::Drawable> overOnImage;
    std::unique_ptr<juce::Drawable> overlay;

private:
    static void storeImage (std::unique_ptr<juce::Drawable>& slot, std::unique_ptr<juce::Drawable> image, float scale);
    void drawFitted (juce::Graphics& g, const juce::Drawable& image) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgButton)
};

//==============================================================================
/** The product-independent editor window, built entirely from a configuration record.

    It shows five custom sliders bound to the processor's parameters, four picture buttons and
    a hidden version label, is fixed at 1065 x 600 pixels and draws a background that it renders
    once while it is constructed. The reaction to the buttons, and when buttons 1 to 3 and the
    version label show, belong to the derived editor.
*/
class CommonAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::Button::Listener
{
public:
    /** Who renders `backgroundImage` while the editor is built. */
    enum class BackgroundRendering
    {
        base,         ///< this class's constructor renders the base background
        derivedEditor ///< a derived editor renders its own in place of it, so the base one is skipped
    };

    /** Builds the whole editor from `config`; the built-in record unless a test hands in another. */
    explicit CommonAudioProcessorEditor (CommonAudioProcessor& processorToUse, const jproj_config& config = j_config,
                                         BackgroundRendering rendering = BackgroundRendering::base);
    ~CommonAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Renders `backgroundImage`. The constructor calls it last unless it was told that a derived
        editor renders the background; such an editor calls its override at the end of its own
        constructor. */
    virtual void preRenderStaticBackground();

    static constexpr int editorWidth = 1065;
    static constexpr int editorHeight = 600;
    static constexpr int numSliders = 5;
    static constexpr int numButtons = 4;

    std::array<DravikSliderWrapper, numSliders> sliderWrappers;
    std::array<SvgButton, numButtons> buttons;
    juce::Label versionLabel;
    juce::Image backgroundImage;
    CommonAudioProcessor& commonProcessor;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, numSliders> sliderAttachments;

protected:
    const jproj_config& config;

private:
    void setUpVersionLabel();
    void setUpSlider (int index);
    void setUpButton (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonAudioProcessorEditor)
};
