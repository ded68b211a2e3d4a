/*
 * Builds the editor, renders its still background once at twice the editor's size, and draws that
 * at half scale on every paint, with help pictures over it in information mode. The public
 * constructor makes a LayersAhead, which may compose the gradient and noise layers while the
 * private constructor parses the pictures and makes the dialogs. Its image then goes to
 * setBackground, which needs the pictures parsed because it draws them on top. Button clicks
 * switch infoVisible, which paint reads, or show a dialog that the editor owns for its whole life.
 */
#include "PluginEditor.h"

#include "BackgroundLayers.h"
#include "BinaryResources.h"
#include "EditorPainting.h"

juce::AudioProcessorEditor* BrimsoltAudioProcessor::createEditor()
{
    // The caller takes ownership of the editor, which keeps a reference to this processor and so
    // must be destroyed first.
    return new BrimsoltAudioProcessorEditor (*this);
}

//==============================================================================
namespace
{
    using EditorPainting::pictureFrom;

    // The text resources are plain ASCII; reading stops at the size or at a zero byte.
    juce::String textFrom (const char* data, int size)
    {
        return juce::String (data, (size_t) size);
    }

   #if JUCE_MAJOR_VERSION >= 8
    // "Arial" where it is installed, otherwise the framework's sans-serif: JUCE 8 finds no glyphs
    // for text with spaces in a typeface that is missing (the usual case on Linux) and crashes.
    // JUCE 7 draws a missing typeface's text in its fallback typeface, and its dialogs keep that look.
    // Listing the installed typefaces is slow, so both dialogs of every editor share one answer.
    juce::String dialogTypefaceName()
    {
        static const auto sName = []
        {
            const juce::String preferred ("Arial");
            return juce::Font::findAllTypefaceNames().contains (preferred) ? preferred : juce::Font::getDefaultSansSerifFontName();
        }();

        return sName;
    }
   #endif

    juce::Font dialogFont()
    {
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions (dialogTypefaceName(), 14.0f, juce::Font::plain));
       #else
        juce::Font font (14.0f, juce::Font::plain);
        font.setTypefaceName ("Arial");
        font.setHeight (14.0f);
        return font;
       #endif
    }

    // Draws a picture so that its point (u, v) lands at (x + s u, y + s v).
    void drawPicture (juce::Graphics& g, juce::Drawable* picture, float x, float y, float scale)
    {
        // A picture that is null draws nothing, so callers pass their pointers unchecked.
        if (picture == nullptr)
            return;

        // The scale is applied first and the translation after it, so x and y are not scaled. With
        // x = 15, y = 206 and a scale of 0.5, the picture's point (100, 40) lands at (65, 226).
        // Setting the transform replaces the one from the last call, so repeated paints do not
        // shrink the picture further.
        picture->setTransform (juce::AffineTransform::scale (scale));
        picture->draw (g, 1.0f, juce::AffineTransform::translation (x, y));
    }
} // namespace

//==============================================================================
TextDialog::TextDialog (const juce::String& text)
{
    textLabel.setText (text, juce::dontSendNotification);
    textLabel.setJustificationType (juce::Justification::topLeft);
    textLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    textLabel.setFont (dialogFont());

    // The false leaves ownership with this dialog: the label is a member, and the viewport must
    // not delete it.
    viewport.setViewedComponent (&textLabel, false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);

    closeButton.setNormalImage (pictureFrom (BinaryResources::INFO_OFF_svg, BinaryResources::INFO_OFF_svgSize), 1.0f);
    closeButton.setDownImage (pictureFrom (BinaryResources::INFO_OFF_svg, BinaryResources::INFO_OFF_svgSize), 1.0f);
    closeButton.setOverImage (pictureFrom (BinaryResources::INFO_OFF_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svgSize), 1.0f);
    closeButton.setOverOnImage (pictureFrom (BinaryResources::INFO_OFF_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svgSize), 1.0f);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    setVisible (true);
}

TextDialog::~TextDialog()
{
    closeButton.removeListener (this);
}

void TextDialog::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The viewport only scrolls for events aimed at itself, so events that reach the dialog end
    // here instead of passing on to the editor behind it.
    viewport.mouseWheelMove (e, wheel);
}

void TextDialog::paint (juce::Graphics& g)
{
    // Black with an alpha of 0x99, 153 of 255, covers the editor to 60 %.
    g.fillAll (juce::Colour (0x99000000));
}

void TextDialog::resized()
{
    // Centres the text area. In a dialog 1000 wide, x0 is 200 and the area ends at 800; the close
    // button, 530 further in and 60 wide, spans 730 to 790 and leaves 10 pixels to the right edge.
    const auto x0 = (getWidth() - textAreaWidth) / 2;
    const auto y0 = (getHeight() - textAreaHeight) / 2;
    viewport.setBounds (x0, y0, textAreaWidth, textAreaHeight);

    juce::StringArray lines;
    lines.addLines (textLabel.getText());
    // The label gets one row of the font's height per line of text, plus 10 pixels: 100 lines at a
    // height of 14 make 1410. What exceeds the viewport's 400 is reached by scrolling. The text
    // and font must be set before this runs, as the constructor does.
    textLabel.setSize (textAreaWidth, (int) ((float) lines.size() * textLabel.getFont().getHeight() + 10.0f));

    closeButton.setBounds (x0 + 530, y0 + 10, 60, 30);

    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x7feeeeee));
}

void TextDialog::buttonClicked (juce::Button* button)
{
    // The dialog is only hidden, not deleted, so openDialog can show the same object again.
    if (button == &closeButton)
        setVisible (false);
}

//==============================================================================
namespace
{
    using Layer = BackgroundLayers::VerticalGradient;

    // Used both for the rows composed ahead and for the layers composed in one go, so that the
    // noise has the same strength whichever way the background is made.
    constexpr float sNoiseAlphaScale = 0.02f;
    constexpr int sBackgroundWidth = 2 * CommonAudioProcessorEditor::editorWidth;
    constexpr int sBackgroundHeight = 2 * CommonAudioProcessorEditor::editorHeight;

    const Layer sBaseGradient { juce::Colour (0xffffbab8), 0.0f, juce::Colour (0xffe17e7e), 1200.0f };

    const std::vector<Layer>& glowLayers()
    {
        // Each glow keeps its red, green and blue and changes only its alpha: from clear to 0x4c
        // (76 of 255, about 30 %), or from 0x19 (25 of 255, about 10 %) to clear. The list is
        // built on first use and then shared by all editors.
        static const std::vector<Layer> sGlows { { juce::Colour (0x00fe4c46), 888.0f, juce::Colour (0x4cfe4c46), 1200.0f },
                                                 { juce::Colour (0x19ffffff), 0.0f, juce::Colour (0x00ffffff), 780.0f },
                                                 { juce::Colour (0x19ffffff), 0.0f, juce::Colour (0x00ffffff), 168.0f } };
        return sGlows;
    }

    // The layers set every pixel, so the image needs no clearing first.
    juce::Image newBackgroundImage()
    {
        return juce::Image (juce::Image::ARGB, sBackgroundWidth, sBackgroundHeight, false);
    }
} // namespace

// While the noise texture is decoded for the first time, each of its rows is composed with the
// gradients into the background as soon as it is decoded; otherwise the layers are composed
// when they are taken.
struct BrimsoltAudioProcessorEditor::LayersAhead
{
    LayersAhead()
    {
        // Where the image cannot be composed by rows, both pointers stay null and take() composes
        // everything itself.
        if (BackgroundLayers::RowComposer::canCompose (image))
        {
            composer = std::make_unique<BackgroundLayers::RowComposer> (image, sBaseGradient, glowLayers());
            // The callback holds a plain pointer to the composer, so the composer is created first
            // and has to outlast every delivered row.
            noiseAhead = std::make_unique<EditorPainting::DitherNoiseAhead> (
                sNoiseAlphaScale, [c = composer.get()] (int y, const juce::PixelARGB* row, int width) { c->composeRow (y, row, width); });
        }
    }

    juce::Image take()
    {
        const auto noise = EditorPainting::ditherNoise (sNoiseAlphaScale);

        // A single undelivered row is enough to compose the whole image again, which overwrites
        // any rows already in place.
        if (noiseAhead == nullptr || ! noiseAhead->deliveredEveryRow())
        {
            // The composer works on this same image, so it is released before compose writes
            // there.
            composer.reset();
            BackgroundLayers::compose (image, sBaseGradient, noise, glowLayers());
        }

        // JUCE images share their pixels by reference counting, so handing the image on copies
        // none of them.
        return image;
    }

    // Members are destroyed in reverse order: the noise goes before the composer its callback
    // points to, and the composer before its image.
    juce::Image image = newBackgroundImage();
    std::unique_ptr<BackgroundLayers::RowComposer> composer;
    std::unique_ptr<EditorPainting::DitherNoiseAhead> noiseAhead;
};

// The layers ahead, a temporary of the delegating call, live until the other constructor is done.
BrimsoltAudioProcessorEditor::BrimsoltAudioProcessorEditor (BrimsoltAudioProcessor& processorToUse)
    : BrimsoltAudioProcessorEditor (processorToUse, LayersAhead())
{
}

BrimsoltAudioProcessorEditor::BrimsoltAudioProcessorEditor (BrimsoltAudioProcessor& processorToUse, LayersAhead&& layersAhead)
    : CommonAudioProcessorEditor (processorToUse, j_config, BackgroundRendering::derivedEditor),
      licenceNoticesText (textFrom (BinaryResources::thirdpartynotice_txt, BinaryResources::thirdpartynotice_txtSize)),
      endUserAgreementText (textFrom (BinaryResources::enduseragreement_txt, BinaryResources::enduseragreement_txtSize)),
      titleImage (pictureFrom (BinaryResources::Brimsolt_svg, BinaryResources::Brimsolt_svgSize)),
      iconsImage (pictureFrom (BinaryResources::icons_v3_svg, BinaryResources::icons_v3_svgSize)),
      labelsImage (pictureFrom (BinaryResources::labels_v3_svg, BinaryResources::labels_v3_svgSize)),
      moveImage (pictureFrom (BinaryResources::move_v2_svg, BinaryResources::move_v2_svgSize)),
      directionImage (pictureFrom (BinaryResources::DIRECTION_v2_svg, BinaryResources::DIRECTION_v2_svgSize)),
      mixIconImage (pictureFrom (BinaryResources::mix_icon_svg, BinaryResources::mix_icon_svgSize)),
      mixLabelImage (pictureFrom (BinaryResources::mix_label_svg, BinaryResources::mix_label_svgSize)),
      logoImage (pictureFrom (BinaryResources::dravik_logo_brimsolt_v2_svg, BinaryResources::dravik_logo_brimsolt_v2_svgSize)),
      frame7Image (pictureFrom (BinaryResources::Frame_7_svg, BinaryResources::Frame_7_svgSize)),
      markHelpImage (pictureFrom (BinaryResources::_100MARK_HELP_svg, BinaryResources::_100MARK_HELP_svgSize)),
      paramHelpImage (pictureFrom (BinaryResources::PARAM_HELP_svg, BinaryResources::PARAM_HELP_svgSize)),
      directionHelpImage (pictureFrom (BinaryResources::DIRECTION_HELP_svg, BinaryResources::DIRECTION_HELP_svgSize)),
      mixHelpImage (pictureFrom (BinaryResources::Mix_HELP_v2_svg, BinaryResources::Mix_HELP_v2_svgSize)),
      miscHelpImage (pictureFrom (BinaryResources::MISC_HELP_svg, BinaryResources::MISC_HELP_svgSize))
{
    // Matches infoVisible, which starts false. Button 0 stays visible, since it is the one that
    // switches the information mode on.
    for (int j = 1; j < numButtons; ++j)
        buttons[(size_t) j].setVisible (false);

    licenceNoticesDialog = makeDialog (licenceNoticesText);
    endUserAgreementDialog = makeDialog (endUserAgreementText);

    // What preRenderStaticBackground does, with the layers composed meanwhile.
    setBackground (layersAhead.take());
}

BrimsoltAudioProcessorEditor::~BrimsoltAudioProcessorEditor() = default;

std::unique_ptr<TextDialog> BrimsoltAudioProcessorEditor::makeDialog (const juce::String& text)
{
    auto dialog = std::make_unique<TextDialog> (text);
    // Setting the bounds runs the dialog's resized(), which lays out the text. The size is taken
    // from the editor here, so the editor must already have its own.
    dialog->setBounds (getLocalBounds());
    // The -1 places the dialog in front of the children added so far. Being a child does not make
    // it owned; the returned pointer does that.
    addChildComponent (*dialog, -1);
    // The dialog's constructor makes it visible, so it is hidden here until openDialog shows it.
    dialog->setVisible (false);
    return dialog;
}

//==============================================================================
void BrimsoltAudioProcessorEditor::preRenderStaticBackground()
{
    // Starts from fresh layers, because drawing the artwork again over a finished background would
    // blend its translucent edges twice.
    setBackground (composeLayers());
}

juce::Image BrimsoltAudioProcessorEditor::composeLayers()
{
    auto image = newBackgroundImage();
    BackgroundLayers::compose (image, sBaseGradient, EditorPainting::ditherNoise (sNoiseAlphaScale), glowLayers());
    return image;
}

// The artwork goes over the layers; the result becomes the background.
void BrimsoltAudioProcessorEditor::setBackground (juce::Image layers)
{
    backgroundImage = std::move (layers);
    juce::Graphics g (backgroundImage);

    // Positions here are background pixels, two to each editor unit: the title at (52, 52) appears
    // at (26, 26) once paint has halved it.
    drawPicture (g, titleImage.get(), 52.0f, 52.0f, 1.0f);
    drawPicture (g, iconsImage.get(), 210.0f, 968.0f, 1.0f);
    drawPicture (g, labelsImage.get(), 210.0f, 1058.0f, 1.0f);
    drawPicture (g, moveImage.get(), 1226.0f, 976.0f, 1.0f);
    drawPicture (g, directionImage.get(), 1212.0f, 1066.0f, 1.0f);
    drawPicture (g, mixIconImage.get(), 1820.0f, 970.0f, 1.0f);
    drawPicture (g, mixLabelImage.get(), 1820.0f, 1060.0f, 1.0f);
    drawPicture (g, logoImage.get(), 1782.0f, 42.0f, 1.0f);
    drawPicture (g, frame7Image.get(), 68.0f, 430.0f, 1.0f);
}

void BrimsoltAudioProcessorEditor::paint (juce::Graphics& g)
{
    // On a display with a scale of 2, the halving cancels out and each background pixel meets one
    // screen pixel.
    if (backgroundImage.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (backgroundImage, juce::AffineTransform::scale (0.5f));

    if (! infoVisible)
        return;

    // Unlike the artwork, the help pictures are placed in editor units and drawn on each paint, so
    // they can come and go without rendering the background again.
    drawPicture (g, markHelpImage.get(), 15.0f, 206.0f, 0.5f);
    drawPicture (g, paramHelpImage.get(), 79.0f, 480.0f, 0.5f);
    drawPicture (g, directionHelpImage.get(), 499.0f, 487.0f, 0.5f);
    drawPicture (g, mixHelpImage.get(), 885.0f, 477.0f, 0.5f);
    drawPicture (g, miscHelpImage.get(), 949.0f, 94.0f, 0.5f);
}

//==============================================================================
void BrimsoltAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    // Buttons are told apart by address, and a click from any other button does nothing.
    if (button == &buttons[0])
        setInformationMode (button->getToggleState());
    else if (button == &buttons[1])
        openMakerWebAddress();
    else if (button == &buttons[2])
        openDialog (endUserAgreementDialog.get());
    else if (button == &buttons[3])
        openDialog (licenceNoticesDialog.get());
}

void BrimsoltAudioProcessorEditor::setInformationMode (bool shouldShow)
{
    infoVisible = shouldShow;

    for (int j = 1; j < numButtons; ++j)
        buttons[(size_t) j].setVisible (infoVisible);

    versionLabel.setVisible (infoVisible);
    // The help pictures are painted by the editor itself, so changing the children's visibility
    // would not redraw their whole area.
    repaint();
}

void BrimsoltAudioProcessorEditor::openMakerWebAddress()
{
    const juce::URL address (makerWebAddress);
    // Calling an empty std::function would throw, so a cleared launchInBrowser falls back to the
    // framework's own launch.
    const auto launched = launchInBrowser != nullptr ? launchInBrowser (address) : address.launchInDefaultBrowser();

    // When no browser could be started, the user can still paste the address from the clipboard.
    if (! launched)
        juce::SystemClipboard::copyTextToClipboard (makerWebAddress);
}

void BrimsoltAudioProcessorEditor::openDialog (TextDialog* dialog)
{
    if (dialog == nullptr)
        return;

    // Shown before it is raised, because only a showing component can take the keyboard focus that
    // toFront (true) asks for. If both dialogs are open, the one opened last lies on top.
    dialog->setVisible (true);
    dialog->toFront (true);
}
