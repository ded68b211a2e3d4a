/*
 * Builds text dialogs without a window and checks their layout, colours, closing, scrolling and
 * text through public members. The tests start at dialogOver, whose setBounds makes the framework
 * lay the dialog out at once, so positions can be read without a message loop. Pixel checks go
 * through snapshot and render, which paint in software into an image that litPixels or samePixels
 * then reads. Input is simulated by calling the mouse handlers directly. The last test also leaves
 * pictures of the product texts on disk for a person to look at.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
    juce::String textOfLines (int count)
    {
        juce::StringArray lines;

        for (int i = 0; i < count; ++i)
            lines.add ("line " + juce::String (i + 1));

        return lines.joinIntoString ("\n");
    }

    // The default bounds start at the origin. Bounds are set after construction because the layout
    // depends on the size.
    std::unique_ptr<TextDialog> dialogOver (const juce::String& text, juce::Rectangle<int> bounds = { 1065, 600 })
    {
        auto dialog = std::make_unique<TextDialog> (text);
        dialog->setBounds (bounds);
        return dialog;
    }

    // The result is null if the framework cannot parse the data; otherwise the caller owns it.
    std::unique_ptr<juce::Drawable> picture (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

   #if JUCE_MAJOR_VERSION >= 8
    bool isInstalled (const juce::String& typefaceName)
    {
        // The default sans-serif name is a placeholder that the framework resolves itself, not a
        // listed typeface, so it must be accepted before the list is searched. The search ignores
        // case.
        return typefaceName == juce::Font::getDefaultSansSerifFontName()
            || juce::Font::findAllTypefaceNames().contains (typefaceName, true);
    }
   #endif

    // White text drawn over the dialog's dark backdrop.
    int litPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Brightness ignores alpha, so on a transparent ground even a faint white edge pixel
        // counts. The right and bottom edges of the area are exclusive.
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                    ++count;

        return count;
    }

    void keepArtefact (const juce::Image& image, const juce::String& name)
    {
        const auto folder = juce::File (BRIMSOLT_TEST_ARTEFACTS_DIR).getChildFile ("text-dialog");
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        // A file output stream appends to an existing file, so the picture of an earlier run has
        // to go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
} // namespace

TEST (TextDialog, LabelHeightDecidesTheScrollBar)
{
    struct Case
    {
        int lines, labelHeight;
        bool scrollBar;
    };

    // 14-pixel lines and 10 pixels more: 27 lines fit the 400-pixel area, 28 do not.
    const Case cases[] = { { 0, 10, false }, { 1, 24, false }, { 27, 388, false }, { 28, 402, true }, { 60, 850, true } };

    for (const auto& c : cases)
    {
        auto dialog = dialogOver (textOfLines (c.lines));

        EXPECT_EQ (dialog->textLabel.getBounds(), juce::Rectangle<int> (0, 0, 600, c.labelHeight)) << c.lines << " lines";
        EXPECT_EQ (dialog->viewport.getVerticalScrollBar().isVisible(), c.scrollBar) << c.lines << " lines";
        // The label stays 600 pixels wide even when the vertical bar takes part of that width,
        // which is when a horizontal bar could appear.
        EXPECT_FALSE (dialog->viewport.getHorizontalScrollBar().isVisible()) << c.lines << " lines";
        EXPECT_EQ (dialog->viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x7feeeeee));
    }
}

TEST (TextDialog, LaysOutACentredTextAreaWithTheCloseButtonInItsCorner)
{
    struct Case
    {
        juce::Rectangle<int> dialog, textArea, closeButton;
    };

    // The area is centred by halving the difference in size: (1065 - 600) / 2 gives 232 and (600 -
    // 400) / 2 gives 100. The button sits 10 pixels inside the top right corner: 232 + 600 - 60 -
    // 10 = 762. A dialog smaller than the area gives negative positions. In the last case -201 / 2
    // must give -100, where rounding down would give -101.
    const Case cases[] = {
        { { 0, 0, 1065, 600 }, { 232, 100, 600, 400 }, { 762, 110, 60, 30 } },
        { { 0, 0, 400, 300 }, { -100, -50, 600, 400 }, { 430, -40, 60, 30 } },
        { { 0, 0, 399, 299 }, { -100, -50, 600, 400 }, { 430, -40, 60, 30 } }, // rounds toward zero
    };

    for (const auto& c : cases)
    {
        auto dialog = dialogOver ("some text", c.dialog);

        EXPECT_EQ (dialog->viewport.getBounds(), c.textArea) << c.dialog.toString();
        EXPECT_EQ (dialog->closeButton.getBounds(), c.closeButton) << c.dialog.toString();
    }
}

TEST (TextDialog, ShowsTheTextInWhiteFromTheTopLeft)
{
    auto dialog = dialogOver ("first\nsecond");

    // Components start out hidden and dialogOver does not show this one, so the dialog must do it
    // itself.
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->textLabel.getText(), "first\nsecond");
    EXPECT_EQ (dialog->viewport.getViewedComponent(), &dialog->textLabel);
    EXPECT_EQ (dialog->textLabel.findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (dialog->textLabel.getJustificationType(), juce::Justification (juce::Justification::topLeft));
    EXPECT_FLOAT_EQ (dialog->textLabel.getFont().getHeight(), 14.0f);

    // The translucent backdrop dims whatever lies behind.
    EXPECT_EQ (snapshot (*dialog).getPixelAt (10, 10), juce::Colour (0x99000000));
}

TEST (TextDialog, CloseButtonShowsTheCrossAndHidesTheDialog)
{
    auto dialog = dialogOver ("text");
    auto& close = dialog->closeButton;

    const auto off = render (*picture (BinaryResources::INFO_OFF_svg, BinaryResources::INFO_OFF_svgSize));
    const auto offHover = render (*picture (BinaryResources::INFO_OFF_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svgSize));

    EXPECT_FALSE (close.isToggleable());
    EXPECT_EQ (close.overlay, nullptr);
    // Drawables have no comparison of their own, so both sides are rendered at the same size and
    // compared by pixel. With both flags set, the plain picture is expected again, not the hover
    // one.
    EXPECT_TRUE (samePixels (render (*close.getImageFor (false, false)), off));
    EXPECT_TRUE (samePixels (render (*close.getImageFor (true, false)), offHover));
    EXPECT_TRUE (samePixels (render (*close.getImageFor (true, true)), off));

    click (close);
    // The click handler runs within the call. The dialog only hides; the test still owns it and
    // deletes it afterwards.
    EXPECT_FALSE (dialog->isVisible());
}

TEST (TextDialog, WheelOverALongTextScrollsIt)
{
    // 100 lines make a label of 100 * 14 + 10 = 1410 pixels in a 400-pixel area, which leaves room
    // to scroll.
    auto dialog = dialogOver (textOfLines (100));
    auto& label = dialog->textLabel;
    juce::MouseWheelDetails wheel {};
    // A negative delta moves the view down, so its position must grow from 0.
    wheel.deltaY = -0.5f;

    // Events start at the component under the pointer and pass up from there.
    static_cast<juce::Component&> (label).mouseWheelMove (mouseEventFor (label, { 100.0f, 100.0f }), wheel);

    EXPECT_GT (dialog->viewport.getViewPositionY(), 0);
}

// "Arial" is missing on most Linux systems. JUCE 8 finds no glyphs for text with spaces in a missing
// typeface and crashes, so there the dialog asks for the framework's sans-serif instead; JUCE 7 draws
// the text in its fallback typeface, which is the look its dialogs have always had.
TEST (TextDialog, DrawsTheProductTextsInAnInstalledTypeface)
{
    struct Case
    {
        const char* name;
        const char* text;
        int size;
    };

    const Case cases[] = {
        { "end-user-agreement", BinaryResources::enduseragreement_txt, BinaryResources::enduseragreement_txtSize },
        { "third-party-notice", BinaryResources::thirdpartynotice_txt, BinaryResources::thirdpartynotice_txtSize },
    };

    const auto arialInstalled = juce::Font::findAllTypefaceNames().contains ("Arial", true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::String text (juce::CharPointer_ASCII (c.text), (size_t) c.size);
        auto dialog = dialogOver (text);
        const auto font = dialog->textLabel.getFont();

       #if JUCE_MAJOR_VERSION >= 8
        EXPECT_TRUE (isInstalled (font.getTypefaceName())) << font.getTypefaceName();
        EXPECT_EQ (font.getTypefaceName(), arialInstalled ? juce::String ("Arial") : juce::Font::getDefaultSansSerifFontName());
       #else
        // JUCE 7 reports the requested name even when a fallback draws the text, so the
        // expectation is the same on every system.
        EXPECT_EQ (font.getTypefaceName(), "Arial") << "installed: " << (arialInstalled ? "yes" : "no");
       #endif
        EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);

        const auto screen = snapshot (*dialog);
        // Painting the label by itself gives its full height, including the lines that the
        // viewport cuts off in the other picture.
        const auto wholeText = snapshot (dialog->textLabel);
        keepArtefact (screen, c.name);
        keepArtefact (wholeText, juce::String (c.name) + "-whole");

        // About a third of a 14-pixel line's width is ink; every line with words must show some.
        const auto printable = text.removeCharacters (" \t\r\n").length();
        EXPECT_GT (litPixels (screen, { 232, 100, 600, 400 }), 2000);
        EXPECT_GT (litPixels (wholeText, wholeText.getBounds()), 3 * printable);

        juce::StringArray lines;
        lines.addLines (text);
        // Searches backwards past trailing blank lines, which have no ink to check. The result -1
        // means no line has words, and the assertion below then stops the test before a row
        // position is computed from it.
        const auto lastWordyLine = [&lines]
        {
            for (int i = lines.size(); --i >= 0;)
                if (lines[i].trim().isNotEmpty())
                    return i;
            return -1;
        }();
        ASSERT_GE (lastWordyLine, 0);
        // Line i starts about i * 14 pixels down, so index 10 is looked for from row 140. Text cut
        // off at the end would leave this strip empty.
        EXPECT_GT (litPixels (wholeText, { 0, lastWordyLine * 14, 600, 16 }), 10) << "the last line is blank";
    }
}
