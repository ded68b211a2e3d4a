/*
 * Tests two parts without an editor or a processor around them: the wrapper whose slider fills it,
 * and the button that picks one of four state pictures, fits it to its bounds and draws an overlay
 * above it. Most pictures come from generated SVG text; the button is painted straight into an
 * image and judged by the colour of a pixel or by the area covered. The fixture's slots hold
 * differently coloured pictures, so the colour tells which one was drawn.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
    // A solid picture whose drawable bounds are (0, 0, w, h).
    std::unique_ptr<juce::Drawable> solidPicture (juce::uint32 argb, int w = 20, int h = 20)
    {
        // The low 24 bits become the fill colour, and the alpha byte merely chooses between opaque
        // and invisible: 0x80ff0000 would give solid red. A picture with zero alpha still has its
        // full bounds.
        const auto svg = juce::String::formatted ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">"
                                                  "<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"#%06x\" fill-opacity=\"%d\"/></svg>",
                                                  w, h, w, h, (unsigned) (argb & 0xffffffu), (argb >> 24) != 0 ? 1 : 0);
        return juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    }

    juce::Image paintButtonImage (SvgButton& button, bool highlighted, bool down)
    {
        // The image starts cleared, so pixels the button leaves alone have alpha 0. The software
        // type keeps them in plain memory, whatever the platform's own image type is.
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // paintButton is called directly with the wanted state, so neither a real pointer nor a
        // window is involved.
        button.paintButton (g, highlighted, down);
        return image;
    }

    // The rectangle of pixels whose alpha is above one half.
    juce::Rectangle<int> opaqueArea (const juce::Image& image)
    {
        // Grows into the bounding box of the pixels found, so gaps inside it go unnoticed. It
        // stays empty if no pixel qualifies.
        juce::Rectangle<int> area;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

        return area;
    }

    // Reports its own end through a flag it holds by reference, so the flag must outlive the
    // picture.
    struct DestructionWatch : juce::DrawableRectangle
    {
        explicit DestructionWatch (bool& flag) : destroyed (flag) { setRectangle (juce::Rectangle<float> (0, 0, 10, 10)); }
        ~DestructionWatch() override { destroyed = true; }
        bool& destroyed;
    };

    // Opaque blue, green, red and yellow, one for each slot.
    constexpr juce::uint32 sNormal = 0xff0000ff, sDown = 0xff00ff00, sOver = 0xffff0000, sOverOn = 0xffffff00;

    class PictureButton : public ::testing::Test
    {
    protected:
        PictureButton()
        {
            button.setNormalImage (solidPicture (sNormal), 1.0f);
            button.setDownImage (solidPicture (sDown), 1.0f);
            button.setOverImage (solidPicture (sOver), 1.0f);
            button.setOverOnImage (solidPicture (sOverOn), 1.0f);
            // Twice the pictures' 20 x 20, so a fitted picture covers the whole button.
            button.setBounds (0, 0, 40, 40);
        }

        juce::uint32 shownColour (bool highlighted, bool down)
        {
            // The middle pixel lies well inside the fitted picture, away from any blended edge.
            return paintButtonImage (button, highlighted, down).getPixelAt (20, 20).getARGB();
        }

        SvgButton button;
    };

    struct SlotCase
    {
        bool toggleable, on, highlighted, down;
        juce::uint32 expected;
    };
} // namespace

//==============================================================================
TEST (SliderWrapper, SliderFillsTheWrapperAfterEveryBoundsChange)
{
    DravikSliderWrapper wrapper;

    EXPECT_TRUE (wrapper.slider.getBounds().isEmpty()); // never laid out
    EXPECT_EQ (wrapper.slider.getParentComponent(), &wrapper);
    EXPECT_TRUE (wrapper.slider.isVisible());

    for (auto bounds : { juce::Rectangle<int> (97, 67, 66, 434), juce::Rectangle<int> (409, 59, 449, 449),
                         juce::Rectangle<int> (5, 5, 0, 0) })
    {
        wrapper.setBounds (bounds);
        // The wrapper's position must not leak into the slider: (97, 67, 66, 434) gives (0, 0, 66,
        // 434). The empty bounds come last and show that the slider shrinks again too.
        EXPECT_EQ (wrapper.slider.getBounds(), juce::Rectangle<int> (bounds.getWidth(), bounds.getHeight()));
    }
}

TEST (SliderWrapper, PointerEventsOverTheWholeAreaReachTheSlider)
{
    DravikSliderWrapper wrapper;
    // A text box would be a child of the slider and would be found in its place at some of the
    // points.
    wrapper.slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0); // as the editor sets it
    wrapper.setBounds (0, 0, 66, 434);
    // Components start invisible, and getComponentAt finds nothing in an invisible one.
    wrapper.setVisible (true);

    // The four corners and the middle; 65 and 433 are the last pixels inside a 66 x 434 area.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (65, 0), juce::Point<int> (33, 217),
                    juce::Point<int> (0, 433), juce::Point<int> (65, 433) })
        EXPECT_EQ (wrapper.getComponentAt (p), &wrapper.slider) << p.toString();
}

//==============================================================================
TEST_F (PictureButton, ShowsTheSlotThatItsStateAsks)
{
    // Columns are toggleable, on, highlighted, down. A plain button goes by pointer alone:
    // pressed, then hover, then normal. A toggle ignores the press and goes by on and highlighted:
    // normal or over while off, down or overOn while on.
    const SlotCase cases[] = {
        { false, false, false, false, sNormal },
        { false, false, true, false, sOver },
        { false, false, true, true, sDown },
        { false, true, true, false, sOver }, // a plain button never shows overOnImage
        { true, false, false, false, sNormal },
        { true, false, true, false, sOver },
        { true, false, true, true, sOver },  // a pressed toggle shows its hover picture
        { true, true, false, false, sDown },
        { true, true, true, false, sOverOn },
        { true, true, true, true, sOverOn },
    };

    for (const auto& c : cases)
    {
        button.setClickingTogglesState (c.toggleable);
        // Sets the state without telling listeners; the picture depends on the state alone.
        button.setToggleState (c.on, juce::dontSendNotification);

        EXPECT_EQ (shownColour (c.highlighted, c.down), c.expected)
            << "toggleable " << c.toggleable << " on " << c.on << " highlighted " << c.highlighted << " down " << c.down;
    }
}

TEST_F (PictureButton, FitsPicturesCentredKeepingTheirAspectRatio)
{
    // The smaller of 40/20 and 40/10 is the factor, 2, giving 40 x 20; the spare height of 20 is
    // split into 10 above and below.
    button.setNormalImage (solidPicture (sNormal, 20, 10), 1.0f);
    EXPECT_EQ (opaqueArea (paintButtonImage (button, false, false)), juce::Rectangle<int> (0, 10, 40, 20));

    // Now the height limits: the smaller of 80/20 and 20/10 is again 2, and the spare width of 40
    // leaves 20 at either side.
    button.setBounds (0, 0, 80, 20);
    EXPECT_EQ (opaqueArea (paintButtonImage (button, false, false)), juce::Rectangle<int> (20, 0, 40, 20));
}

TEST_F (PictureButton, ScaleIsAppliedBeforeTheFit)
{
    button.setNormalImage (solidPicture (sNormal, 20, 10), 0.5f);

    EXPECT_EQ (juce::Point<float> (20, 10).transformedBy (button.normalImage->getTransform()), juce::Point<float> (10, 5));
    // The fit is taken from the unscaled 20 x 10: factor 2, offset (0, 10). Applied to the picture
    // already halved to 10 x 5 it gives 20 x 10 at that offset, not centred. A fit taken from the
    // scaled size would cancel the scale and fill 40 x 20.
    EXPECT_EQ (opaqueArea (paintButtonImage (button, false, false)), juce::Rectangle<int> (0, 10, 20, 10));
}

TEST_F (PictureButton, OverlayIsDrawnOnTopAndFittedTheSameWay)
{
    auto overlay = solidPicture (0xff000000, 20, 10);
    const auto centre = overlay->getDrawableBounds().getCentre();
    // Scaling about the picture's own centre keeps the overlay in the middle after the fit; about
    // the origin it would move towards the top left.
    overlay->setDrawableTransform (juce::AffineTransform::scale (0.5f, 0.5f, centre.x, centre.y));
    button.overlay = std::move (overlay);

    const auto image = paintButtonImage (button, false, false);

    // Half the fitted 40 x 20 around the button's centre, over the state picture.
    EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), 0xff000000u);
    // Both points lie inside the fitted 40 x 20 but outside the halved overlay, which covers (10,
    // 15, 20, 10).
    EXPECT_EQ (image.getPixelAt (5, 20).getARGB(), sNormal);
    EXPECT_EQ (image.getPixelAt (20, 12).getARGB(), sNormal);

    // An invisible state picture leaves the overlay as the one thing that opaqueArea can find.
    button.setNormalImage (solidPicture (0x00000000), 1.0f);
    EXPECT_EQ (opaqueArea (paintButtonImage (button, false, false)), juce::Rectangle<int> (10, 15, 20, 10));
}

TEST_F (PictureButton, SettingASlotAgainDestroysItsOldPicture)
{
    // The flag is a local while the button belongs to the fixture, so the watch has to be replaced
    // before the test ends.
    bool destroyed = false;
    button.setOverImage (std::make_unique<DestructionWatch> (destroyed), 1.0f);
    EXPECT_FALSE (destroyed);

    button.setOverImage (solidPicture (sOver), 1.0f);
    EXPECT_TRUE (destroyed);
}

TEST (PictureButtonBasics, EveryButtonIsNamedDefaultAndStartsEmpty)
{
    SvgButton button;

    // The name does not tell buttons apart; the editor gives them component IDs such as "button0"
    // for that.
    EXPECT_EQ (button.getName(), "default");
    EXPECT_EQ (button.normalImage, nullptr);
    EXPECT_EQ (button.downImage, nullptr);
    EXPECT_EQ (button.overImage, nullptr);
    EXPECT_EQ (button.overOnImage, nullptr);
    EXPECT_EQ (button.overlay, nullptr);
    EXPECT_FALSE (button.isToggleable());
}
