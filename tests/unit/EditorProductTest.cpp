/*
 * Drives the product's editor as a user would, with clicks on its buttons and wheel events over
 * its dialogs. Button 0 switches information mode, which brings out the other three buttons, the
 * version label and the help pictures, so tests click it before they use another button. Buttons 2
 * and 3 open dialogs that cover the whole editor, and button 1 launches a link. Results are read
 * from the editor's members and child list, or by comparing rendered pixels before and after a
 * click.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
    struct HelpPicture
    {
        const char* name;
        // A pointer to member lets one constant table serve the new editor that each test builds;
        // it is resolved with (*editor).*(help.member).
        std::unique_ptr<juce::Drawable> BrimsoltAudioProcessorEditor::* member;
        // The picture's size before it is drawn at half scale.
        juce::Rectangle<float> ownBounds;
        // The top left corner in the editor's coordinates, not halved.
        juce::Point<float> position;
    };

    const HelpPicture sHelpPictures[] = {
        { "100 % mark", &BrimsoltAudioProcessorEditor::markHelpImage, { 202, 339 }, { 15, 206 } },
        { "parameters", &BrimsoltAudioProcessorEditor::paramHelpImage, { 604, 220 }, { 79, 480 } },
        { "direction", &BrimsoltAudioProcessorEditor::directionHelpImage, { 540, 207 }, { 499, 487 } },
        { "mix", &BrimsoltAudioProcessorEditor::mixHelpImage, { 199, 220 }, { 885, 477 } },
        { "buttons", &BrimsoltAudioProcessorEditor::miscHelpImage, { 210, 294 }, { 949, 94 } },
    };

    juce::Rectangle<int> areaInEditor (const HelpPicture& help)
    {
        // Halving comes before moving, or the position would be halved too. The "100 % mark"
        // picture shrinks from 202 x 339 to 101 x 169.5, moves to (15, 206) and is rounded
        // outwards to (15, 206, 101, 170), so partly covered edge pixels count as inside.
        return (help.ownBounds * 0.5f).translated (help.position.x, help.position.y).getSmallestIntegerContainer();
    }

    // Counts the wheel events that pass up beyond the editor.
    struct WheelRecorder : juce::Component
    {
        // JUCE's default handler hands a wheel event on to the parent; this one counts it and ends
        // its way.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++received; }
        int received = 0;
    };

    bool hasDisplay()
    {
        // JUCE returns null when it knows of no display, as on a machine without a screen.
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    class ProductEditor : public ::testing::Test
    {
    protected:
        void SetUp() override { editor = std::make_unique<BrimsoltAudioProcessorEditor> (processor); }

        bool isInside (const juce::Component* c, const juce::Component& ancestor)
        {
            // isParentOf covers descendants at any depth. Null, meaning that nothing was hit,
            // counts as outside.
            return c == &ancestor || (c != nullptr && ancestor.isParentOf (c));
        }

        std::vector<juce::Component*> visibleButtons()
        {
            std::vector<juce::Component*> result;
            for (auto& b : editor->buttons)
                if (b.isVisible())
                    result.push_back (&b);
            return result;
        }

        BrimsoltAudioProcessor processor;
        // Declared after the processor, so it is destroyed first.
        std::unique_ptr<BrimsoltAudioProcessorEditor> editor;
    };
} // namespace

//==============================================================================
TEST_F (ProductEditor, OpensWithInformationModeOffAndDialogsHidden)
{
    EXPECT_FALSE (editor->infoVisible);
    EXPECT_EQ (visibleButtons(), std::vector<juce::Component*> { &editor->buttons[0] });
    EXPECT_FALSE (editor->versionLabel.isVisible());

    for (auto* dialog : { editor->licenceNoticesDialog.get(), editor->endUserAgreementDialog.get() })
    {
        ASSERT_NE (dialog, nullptr);
        EXPECT_FALSE (dialog->isVisible());
        EXPECT_EQ (dialog->getParentComponent(), editor.get());
        // The dialogs already span the editor while hidden, so opening one needs no layout.
        EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (1065, 600));
    }

    // Both dialogs lie in front of every control, the end-user agreement frontmost.
    const auto& children = editor->getChildren();
    // Guards the index size() - 2 below.
    ASSERT_GE (children.size(), 2);
    EXPECT_EQ (children.getLast(), editor->endUserAgreementDialog.get());
    EXPECT_EQ (children[children.size() - 2], editor->licenceNoticesDialog.get());
}

TEST_F (ProductEditor, HelpPicturesHaveTheirOwnSizes)
{
    for (const auto& help : sHelpPictures)
    {
        const auto& picture = (*editor).*(help.member);
        ASSERT_NE (picture, nullptr) << help.name;
        // Drawable bounds are in the picture's own coordinates, so neither the half scale nor the
        // place in the editor enters here.
        EXPECT_EQ (picture->getDrawableBounds(), help.ownBounds) << help.name;
    }
}

TEST_F (ProductEditor, InformationButtonShowsAndHidesTheHelp)
{
    // Taken before the first click; it is the reference both for what the click changes and for a
    // complete return at the end.
    const auto before = snapshot (*editor);

    click (editor->buttons[0]);

    EXPECT_TRUE (editor->infoVisible);
    EXPECT_TRUE (editor->buttons[0].getToggleState());
    EXPECT_EQ (visibleButtons().size(), 4u);
    EXPECT_TRUE (editor->versionLabel.isVisible());

    const auto during = snapshot (*editor);
    const auto changed = differingPixels (before, during);

    // Collects the places where pixels may change. Button 0 is among them because its own picture
    // changes with the state.
    std::vector<juce::Rectangle<int>> expectedAreas { editor->versionLabel.getBounds() };
    for (auto& b : editor->buttons)
        expectedAreas.push_back (b.getBounds());

    for (const auto& help : sHelpPictures)
    {
        const auto area = areaInEditor (help);
        expectedAreas.push_back (area);
        const auto inside = std::count_if (changed.begin(), changed.end(), [area] (auto p) { return area.contains (p); });
        // One changed pixel is enough, since a help picture may be largely transparent.
        EXPECT_GT (inside, 0) << help.name << " does not appear in " << area.toString();
    }

    // The reverse check: a changed pixel that lies in none of the areas means that something was
    // drawn too large or in the wrong place.
    const auto stray = std::count_if (changed.begin(), changed.end(), [&] (auto p)
    {
        return std::none_of (expectedAreas.begin(), expectedAreas.end(), [p] (auto a) { return a.contains (p); });
    });
    EXPECT_EQ (stray, 0) << "pixels changed outside the help pictures, the buttons and the label";

    click (editor->buttons[0]);

    EXPECT_FALSE (editor->infoVisible);
    EXPECT_EQ (visibleButtons().size(), 1u);
    EXPECT_FALSE (editor->versionLabel.isVisible());
    // Compares the whole surface, so any trace of help left after the second click fails.
    EXPECT_TRUE (samePixels (snapshot (*editor), before));
}

TEST_F (ProductEditor, InformationButtonShowsTheCrossWhileOn)
{
    auto& info = editor->buttons[0];
    const auto picture = [] (const char* data, int size) { return render (*juce::Drawable::createFromImageData (data, (size_t) size)); };

    // The INFO_ON pictures belong to the state in which the mode is off, and the INFO_OFF ones to
    // the state after the click. Mind this crossing when replacing resources.
    EXPECT_TRUE (samePixels (render (*info.getImageFor (false, false)), picture (BinaryResources::INFO_ON_svg, BinaryResources::INFO_ON_svgSize)));
    // Highlighted and down together still give the hover picture, as for any toggle button.
    EXPECT_TRUE (samePixels (render (*info.getImageFor (true, true)), picture (BinaryResources::INFO_ON_HOVER_svg, BinaryResources::INFO_ON_HOVER_svgSize)));

    click (info);

    EXPECT_TRUE (samePixels (render (*info.getImageFor (false, false)), picture (BinaryResources::INFO_OFF_svg, BinaryResources::INFO_OFF_svgSize)));
    EXPECT_TRUE (samePixels (render (*info.getImageFor (true, false)), picture (BinaryResources::INFO_OFF_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svgSize)));
}

TEST_F (ProductEditor, ReopenedEditorStartsWithInformationModeOff)
{
    click (editor->buttons[0]);
    // Opens a dialog as well, so the old editor closes with both the mode and a dialog away from
    // their starting state.
    click (editor->buttons[2]);
    ASSERT_TRUE (editor->infoVisible);

    // The old editor goes before the new one is made, so two never exist on one processor. What
    // lives on is the processor, and it must not carry the mode over.
    editor.reset();
    editor.reset (dynamic_cast<BrimsoltAudioProcessorEditor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    EXPECT_FALSE (editor->infoVisible);
    EXPECT_FALSE (editor->buttons[0].getToggleState());
    EXPECT_EQ (visibleButtons().size(), 1u);
    EXPECT_FALSE (editor->versionLabel.isVisible());
    EXPECT_FALSE (editor->endUserAgreementDialog->isVisible());
}

TEST_F (ProductEditor, LicenceButtonsOpenTheirOwnDialogs)
{
    struct Case
    {
        size_t button;
        std::unique_ptr<TextDialog> BrimsoltAudioProcessorEditor::* opened;
        std::unique_ptr<TextDialog> BrimsoltAudioProcessorEditor::* other;
        const char* text;
        int size;
    };

    const Case cases[] = {
        { 2, &BrimsoltAudioProcessorEditor::endUserAgreementDialog, &BrimsoltAudioProcessorEditor::licenceNoticesDialog,
          BinaryResources::enduseragreement_txt, BinaryResources::enduseragreement_txtSize },
        { 3, &BrimsoltAudioProcessorEditor::licenceNoticesDialog, &BrimsoltAudioProcessorEditor::endUserAgreementDialog,
          BinaryResources::thirdpartynotice_txt, BinaryResources::thirdpartynotice_txtSize },
    };

    // Clicked once for both rows; the mode stays on while dialogs open and close.
    click (editor->buttons[0]);

    for (const auto& c : cases)
    {
        auto& opened = *((*editor).*(c.opened));
        auto& other = *((*editor).*(c.other));
        // Built from the resource's bytes and its size, so the text does not depend on a
        // terminating zero.
        const juce::String expectedText (juce::CharPointer_ASCII (c.text), (size_t) c.size);

        click (editor->buttons[c.button]);

        EXPECT_TRUE (opened.isVisible()) << "button " << c.button;
        EXPECT_FALSE (other.isVisible()) << "button " << c.button;
        // Matters most for the licence notices: they start behind the end-user agreement, so
        // opening them has to bring them to the front.
        EXPECT_EQ (editor->getChildren().getLast(), &opened) << "button " << c.button;
        EXPECT_EQ (opened.textLabel.getText(), expectedText) << "button " << c.button;
        EXPECT_EQ (opened.textLabel.getText().length(), c.size); // plain ASCII, read to its size

        // Closing here also lets the next row find the other dialog hidden.
        click (opened.closeButton);
        EXPECT_FALSE (opened.isVisible()) << "button " << c.button;
    }
}

TEST_F (ProductEditor, OpenDialogTakesEveryClickOnTheEditor)
{
    // getComponentAt ignores an invisible component, and the editor has not been shown in any
    // window.
    editor->setVisible (true);
    click (editor->buttons[0]);
    click (editor->buttons[3]);
    const auto& dialog = *editor->licenceNoticesDialog;

    // Samples a grid of 24 rows by 43 columns. ASSERT stops at the first point that leaks through
    // instead of reporting each one.
    for (int y = 0; y < 600; y += 25)
        for (int x = 0; x < 1065; x += 25)
            ASSERT_TRUE (isInside (editor->getComponentAt (x, y), dialog)) << x << ", " << y;
}

TEST_F (ProductEditor, WheelEventsOverADialogNeverReachTheEditor)
{
    WheelRecorder host;
    host.setBounds (editor->getBounds());
    // Being the editor's parent, host receives whatever wheel event the editor passes on.
    host.addAndMakeVisible (*editor);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;

    const auto wheelAt = [&] (juce::Point<int> p)
    {
        // Imitates the framework's delivery: the event goes to the deepest component under the
        // point, with the position converted to that component's coordinates.
        auto* target = editor->getComponentAt (p);
        static_cast<juce::Component*> (target)->mouseWheelMove (
            mouseEventFor (*target, editor->getLocalPoint (target, p.toFloat())).getEventRelativeTo (target), wheel);
    };

    // The backdrop passes wheel events up while no dialog is open.
    wheelAt ({ 700, 20 });
    // Proves that the recorder works; without this, an unchanged count further down would mean
    // nothing.
    ASSERT_EQ (host.received, 1);

    for (size_t button : { 2u, 3u })
    {
        // The mode is switched on for the round and off again at its end, so this click has the
        // same effect for both dialogs.
        click (editor->buttons[0]);
        click (editor->buttons[button]);

        // Backdrop, text (scrolled to its end and past it), close button.
        for (auto p : { juce::Point<int> (700, 20), juce::Point<int> (400, 300), juce::Point<int> (400, 300),
                        juce::Point<int> (790, 125), juce::Point<int> (5, 595) })
            for (int i = 0; i < 20; ++i)
                wheelAt (p);

        // Still the one event from before the dialogs opened. Twenty events at each point carry
        // the text past its end, where a view that can scroll no further might hand them on.
        EXPECT_EQ (host.received, 1) << "button " << button;
        click (editor->buttons[0]);
    }

    // The editor belongs to the fixture and outlives host, so it is taken out while both exist.
    host.removeChildComponent (editor.get());
}

TEST_F (ProductEditor, UnknownButtonsDoNothing)
{
    // Buttons are told apart by who they are, not by their ids: a stranger that carries one of
    // the editor's ids is still a stranger.
    bool launched = false;
    // Replaces the real launch, so a wrong reaction sets the flag instead of opening a browser.
    editor->launchInBrowser = [&launched] (const juce::URL&) { launched = true; return true; };

    for (const auto* id : { "button0", "button1", "button2", "button3", "button4" })
    {
        SvgButton stranger;
        stranger.setComponentID (id);
        // Toggled on, so that a stranger mistaken for button 0 would switch information mode on
        // and be noticed.
        stranger.setToggleState (true, juce::dontSendNotification);
        editor->buttonClicked (&stranger);
    }

    // Null matches no button either and must be ignored without being dereferenced.
    editor->buttonClicked (nullptr);

    EXPECT_FALSE (launched);
    EXPECT_FALSE (editor->infoVisible);
    EXPECT_FALSE (editor->endUserAgreementDialog->isVisible());
    EXPECT_FALSE (editor->licenceNoticesDialog->isVisible());
}

//==============================================================================
TEST_F (ProductEditor, LinkButtonCopiesTheAddressOnlyWhenTheLaunchFails)
{
    // Reported as skipped rather than passed, so a run without a display does not look as if the
    // clipboard had been checked.
    if (! hasDisplay())
        GTEST_SKIP() << "the system clipboard needs a display";

    struct Case
    {
        bool launchSucceeds;
        juce::String clipboardAfter;
    };

    const Case cases[] = { { true, "untouched by the link" }, { false, "dravik.example" } };

    click (editor->buttons[0]);

    for (const auto& c : cases)
    {
        juce::StringArray launched;
        // Records the address and reports the row's result to the editor, which decides from it
        // whether to use the clipboard.
        editor->launchInBrowser = [&] (const juce::URL& url)
        {
            launched.add (url.toString (true));
            return c.launchSucceeds;
        };

        // A known text before each click. After a successful launch it must still be there; after
        // a failed one the address must have taken its place.
        juce::SystemClipboard::copyTextToClipboard ("untouched by the link");
        click (editor->buttons[1]);

        // Comparing the whole list also shows that there was exactly one launch, with no second
        // try after a failure.
        EXPECT_EQ (launched, juce::StringArray ("dravik.example"));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.clipboardAfter) << "launch succeeds " << c.launchSucceeds;
        EXPECT_FALSE (editor->endUserAgreementDialog->isVisible());
        EXPECT_TRUE (editor->infoVisible);
    }
}
