#pragma once

#include "CommonPluginEditor.h"
#include "PluginProcessor.h"

#include <functional>
#include <memory>

//==============================================================================
/** A panel over the whole editor that dims it and shows a long text in a scrolling area of
    600 x 400 pixels in its middle, with a close button in the area's top-right corner.

    While it is visible it takes every click and wheel event on its area, so nothing reaches
    the controls behind it.
*/
class TextDialog : public juce::Component,
                   public juce::Button::Listener
{
public:
    explicit TextDialog (const juce::String& text);
    ~TextDialog() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int textAreaWidth = 600;
    static constexpr int textAreaHeight = 400;

    juce::Viewport viewport;
    juce::Label textLabel;
    SvgButton closeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextDialog)
};

//==============================================================================
/** Brimsolt's editor window: the product background, the information mode with its help
    pictures, the maker's link button and the two licence dialogs.
*/
class BrimsoltAudioProcessorEditor : public CommonAudioProcessorEditor
{
public:
    explicit BrimsoltAudioProcessorEditor (BrimsoltAudioProcessor& processorToUse);
    ~BrimsoltAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void preRenderStaticBackground() override;
    void buttonClicked (juce::Button* button) override;

    /** The maker's web address that the link button opens. */
    static constexpr const char* makerWebAddress = "dravik.example";

    juce::String licenceNoticesText;
    juce::String endUserAgreementText;
    std::unique_ptr<TextDialog> licenceNoticesDialog;
    std::unique_ptr<TextDialog> endUserAgreementDialog;
    bool infoVisible = false;

    std::unique_ptr<juce::Drawable> titleImage;
    std::unique_ptr<juce::Drawable> iconsImage;
    std::unique_ptr<juce::Drawable> labelsImage;
    std::unique_ptr<juce::Drawable> moveImage;
    std::unique_ptr<juce::Drawable> directionImage;
    std::unique_ptr<juce::Drawable> mixIconImage;
    std::unique_ptr<juce::Drawable> mixLabelImage;
    std::unique_ptr<juce::Drawable> logoImage;
    std::unique_ptr<juce::Drawable> frame7Image;

    std::unique_ptr<juce::Drawable> markHelpImage;
    std::unique_ptr<juce::Drawable> paramHelpImage;
    std::unique_ptr<juce::Drawable> directionHelpImage;
    std::unique_ptr<juce::Drawable> mixHelpImage;
    std::unique_ptr<juce::Drawable> miscHelpImage;

    /** Opens an address in the default browser and tells whether the system managed to.
        Replaceable, so that the clipboard fallback can be exercised without a browser. */
    std::function<bool (const juce::URL&)> launchInBrowser = [] (const juce::URL& url)
    {
        return url.launchInDefaultBrowser();
    };

private:
    // The background's layers below the artwork, composed on helper threads while the
    // constructor builds everything else.
    struct LayersAhead;
    BrimsoltAudioProcessorEditor (BrimsoltAudioProcessor& processorToUse, LayersAhead&& layersAhead);

    static juce::Image composeLayers();
    void setBackground (juce::Image layers);

    std::unique_ptr<TextDialog> makeDialog (const juce::String& text);
    void setInformationMode (bool shouldShow);
    void openMakerWebAddress();
    static void openDialog (TextDialog* dialog);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimsoltAudioProcessorEditor)
};
