// Paints every drawing kind of the custom slider at p = 0, 0.5 and 1, at rest and hovered, on
// the editor's background colours, and writes the result as a contact sheet for review. Every
// cell must show its own state: each kind draws something, draws each of the three values
// differently, and looks different when hovered.

#include <gtest/gtest.h>

#include "CommonPluginProcessor.h"
#include "DravikSlider.h"
#include "ExactlyEqual.h"

#include <cstring>
#include <functional>

namespace
{
    // Used for the captions alone. A machine without Inter gets other letters on the sheet, while
    // the pixel comparisons of the cells stay the same. JUCE 8 builds fonts from FontOptions,
    // hence the two branches.
    juce::Font sheetFont (float height, bool bold)
    {
        const auto style = bold ? juce::Font::bold : juce::Font::plain;
       #if JUCE_MAJOR_VERSION >= 8
        return juce::Font (juce::FontOptions ("Inter", height, style));
       #else
        return juce::Font ("Inter", height, style);
       #endif
    }

    // The body goes into the markup as it is, so it must be well-formed XML; otherwise the parser
    // returns null. The default size matches the 48 by 48 box that sBadge fills.
    std::unique_ptr<juce::XmlElement> svg (const juce::String& body, int width = 48, int height = 48)
    {
        return juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String (width)
                               + "\" height=\"" + juce::String (height) + "\">" + body + "</svg>");
    }

    std::unique_ptr<juce::Drawable> picture (const juce::String& body, int width, int height)
    {
        const auto xml = svg (body, width, height);
        return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
    }

    const juce::String sBadge = "<rect x=\"0\" y=\"0\" width=\"48\" height=\"48\" rx=\"12\" fill=\"white\" fill-opacity=\"0.22\"/>";

    // A dot that swells with the value.
    std::vector<std::unique_ptr<juce::XmlElement>> swellingKeyframes()
    {
        std::vector<std::unique_ptr<juce::XmlElement>> frames;

        // Radius and opacity grow together while the elements and their order stay the same, so no
        // two keyframes look alike. The test needs that, as it compares the cells for p = 0, 0.5
        // and 1.
        for (auto [r, opacity] : { std::pair { 4, 0.55 }, std::pair { 10, 0.75 }, std::pair { 17, 0.95 } })
            frames.push_back (svg (sBadge + "<circle cx=\"24\" cy=\"24\" r=\"" + juce::String (r)
                                   + "\" fill=\"white\" fill-opacity=\"" + juce::String (opacity) + "\"/>"));

        return frames;
    }

    // A marker that travels from the left through the middle to the right.
    std::vector<std::unique_ptr<juce::XmlElement>> travellingKeyframes()
    {
        std::vector<std::unique_ptr<juce::XmlElement>> frames;

        // The marker is 10 wide. At 19 it covers 19..29 and sits centred on the thin bar at
        // 23..25; at 7 and 31 it keeps the same distance of 7 from the left and right side of the
        // box.
        for (auto x : { 7, 19, 31 })
            frames.push_back (svg (sBadge + "<rect x=\"23\" y=\"10\" width=\"2\" height=\"28\" fill=\"white\" fill-opacity=\"0.5\"/>"
                                   "<rect x=\"" + juce::String (x) + "\" y=\"14\" width=\"10\" height=\"20\" rx=\"4\" fill=\"white\"/>"));

        return frames;
    }

    void addStepperPictures (DravikSlider& slider)
    {
        slider.setUpperArrowImage (picture ("<path d=\"M0 20 L15 0 L30 20 Z\" fill=\"white\" fill-opacity=\"0.9\"/>", 30, 20));
        slider.setLowerArrowImage (picture ("<path d=\"M0 0 L30 0 L15 20 Z\" fill=\"white\" fill-opacity=\"0.9\"/>", 30, 20));
        slider.setHeaderImage (picture ("<rect x=\"0\" y=\"0\" width=\"40\" height=\"10\" rx=\"5\" fill=\"#7a2f2f\" fill-opacity=\"0.6\"/>", 40, 10));

        std::vector<std::unique_ptr<juce::Drawable>> frames;

        for (int dots = 1; dots <= 5; ++dots)
        {
            // A fully transparent rectangle over the whole 50 by 14 area gives the frames a common
            // extent, however many dots they hold. Without it, a frame with one dot would have the
            // bounds of that dot.
            juce::String body = "<rect x=\"0\" y=\"0\" width=\"50\" height=\"14\" fill=\"white\" fill-opacity=\"0\"/>";

            // Dots sit at 5, 15, 25, 35 and 45 with radius 4, so the fifth ends at 49 and still
            // fits the width of 50.
            for (int i = 0; i < dots; ++i)
                body << "<circle cx=\"" << (5 + i * 10) << "\" cy=\"7\" r=\"4\" fill=\"white\"/>";

            frames.push_back (picture (body, 50, 14));
        }

        // The vector holds unique pointers and can't be copied, so it is moved into the slider.
        slider.setFrameImages (std::move (frames));
    }

    struct Kind
    {
        int type;
        const char* label;
        int width, height;
        // Runs once for each painted cell on a new slider. It has to build its pictures afresh
        // every time, because the slider takes ownership of them.
        std::function<void (DravikSlider&)> setUp;
        bool endsMeet = false; // the looping knob: both ends of the range at 6 o'clock, one turn apart
    };

    // The order matters: the test arranges the sheet by index into this list. A kind added here
    // also needs its index in the rows there, or it is never painted or checked.
    std::vector<Kind> allKinds()
    {
        // The other lambdas capture this one by value, because they are stored in the returned
        // list and outlive this function.
        auto linear = [] (DravikSlider& s) { s.setSliderStyle (juce::Slider::LinearVertical); };

        return {
            { DravikSlider::Rotary, "0  Rotary", 449, 449,
              [] (DravikSlider& s)
              {
                  s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                  // JUCE measures rotary angles clockwise from 12 o'clock, so pi points to 6
                  // o'clock and 3 pi is the same spot one full turn later. The pictures for p = 0
                  // and p = 1 must therefore match, which is what the endsMeet flag of this kind
                  // states.
                  s.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
              },
              true },
            { DravikSlider::LinearVertical, "1  Linear", 66, 434, linear },
            { DravikSlider::LinearVerticalAnimatedSVG, "3  Morph + track", 66, 434,
              [linear] (DravikSlider& s) { linear (s); s.setSvgKeyframes (swellingKeyframes()); } },
            { DravikSlider::LinearVerticalMiddleAnimatedSVG, "4  Morph + middle bar", 66, 434,
              [linear] (DravikSlider& s) { linear (s); s.setSvgKeyframes (travellingKeyframes()); } },
            { DravikSlider::LinearSwitchVertical, "6  Switch", 66, 434, linear },
            { DravikSlider::TriangleIncrementDecrementButtons, "7  Stepper", 66, 434,
              [linear] (DravikSlider& s) { linear (s); addStepperPictures (s); } },
            { DravikSlider::LinearHorizontalOverlay, "8  Overlay", 300, 80,
              [] (DravikSlider& s)
              {
                  s.setSliderStyle (juce::Slider::LinearHorizontal);
                  // Narrow enough that the height of its box limits it, so the hover's taller box shows.
                  s.setOverlayImage (picture ("<rect x=\"0\" y=\"0\" width=\"60\" height=\"40\" rx=\"14\" fill=\"white\" fill-opacity=\"0.85\"/>"
                                              "<circle cx=\"30\" cy=\"20\" r=\"9\" fill=\"#ff4c46\"/>", 60, 40));
              } },
        };
    }

    // Builds a new slider for every cell, so no state carries over from one picture to the next.
    // The type is set before setUp runs, and the range before the value, since a slider limits its
    // value to the current range.
    juce::Image paintCell (const Kind& kind, float proportion, bool hovered)
    {
        DravikSlider slider;
        slider.sliderType = kind.type;
        kind.setUp (slider);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // An interval of 0 makes the range continuous, so 0.5 is kept as it is and not snapped to
        // a step.
        slider.setRange (0.0, 1.0, 0.0);
        slider.setValue (proportion, juce::dontSendNotification);
        slider.setBounds (0, 0, kind.width, kind.height);

        if (hovered)
        {
            // Puts the hover straight into its final state. No mouse or timer is involved, so the
            // picture is the same on each run. The arrow flag is there for the stepper, which has
            // arrows to highlight.
            slider.hoverFrame = slider.hoverFrameCount;
            slider.hoverAmount = 1.0f;
            slider.upperArrowHover = true;
        }

        juce::Image cell (juce::Image::ARGB, kind.width, kind.height, true, juce::SoftwareImageType());
        juce::Graphics g (cell);
        // Calls the slider's own drawing code directly. No window is needed, and child components
        // are not painted.
        slider.paint (g);
        return cell;
    }

    bool drewSomething (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;

        return false;
    }

    // Both images must have the same size and format, which holds here because the compared cells
    // are of one kind. Rows are compared one at a time, as a row in memory may be padded: at a
    // width of 66 in ARGB, 264 bytes count and anything after them is ignored.
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    constexpr int sMargin = 48;
    constexpr int sCellGap = 22;
    constexpr int sGroupGap = 56;
    constexpr int sCaptionHeight = 40;
    constexpr int sLabelHeight = 34;
    // The test relies on there being three values: it finds the hovered partner of a cell three
    // places further on.
    constexpr float sProportions[] = { 0.0f, 0.5f, 1.0f };

    // Has to agree with the way cellX advances in the test. For a width of 66 this is 396 for the
    // cells, 110 for the gaps between them and 22 extra in the middle, 528 in total.
    int groupWidth (const Kind& kind)
    {
        return 6 * kind.width + 5 * sCellGap + sCellGap; // a wider gap between plain and hovered
    }

    // Leaves its colour and font set in g, so whatever is drawn next must choose its own.
    void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height,
                      bool bold, juce::Colour colour, juce::Justification justification = juce::Justification::centredLeft)
    {
        g.setColour (colour);
        g.setFont (sheetFont (height, bold));
        g.drawText (text, area, justification, false);
    }
}

TEST (SliderContactSheetTest, EveryKindShowsItsValueAndItsHoverAndTheSheetIsWritten)
{
    const auto kinds = allKinds();

    // Rows: the knob alone, then the five vertical kinds side by side, then the overlay.
    const std::vector<std::vector<size_t>> rows { { 0 }, { 1, 2, 3, 4, 5 }, { 6 } };

    // The first pass only measures, because the image needs its size before anything can be drawn.
    // The 70 is the space for the two heading lines, and the drawing pass starts from the same
    // offset.
    int sheetWidth = 0, sheetHeight = sMargin + 70;

    for (const auto& row : rows)
    {
        int width = 0, height = 0;

        for (auto index : row)
        {
            width += groupWidth (kinds[index]) + sGroupGap;
            height = juce::jmax (height, kinds[index].height);
        }

        // Each group added a gap behind itself, so the one after the last group is taken off
        // again. The row of five is the widest: 5 * 528 + 4 * 56 = 2864.
        sheetWidth = juce::jmax (sheetWidth, width - sGroupGap);
        sheetHeight += sLabelHeight + height + sCaptionHeight + sGroupGap;
    }

    sheetWidth += 2 * sMargin;
    // Swaps the gap below the last row for the bottom margin. With these kinds the sheet comes to
    // 2960 by 1463 pixels.
    sheetHeight += sMargin - sGroupGap;

    juce::Image sheet (juce::Image::ARGB, sheetWidth, sheetHeight, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.setGradientFill (juce::ColourGradient (j_config.backgroundTopColour, 0.0f, 0.0f,
                                             j_config.backgroundBottomColour, 0.0f, (float) sheetHeight, false));
    g.fillAll();

    const auto ink = juce::Colour (0xff5c2323);
    drawCaption (g, "DravikSlider drawing kinds", { sMargin, sMargin - 8, sheetWidth - 2 * sMargin, 40 }, 30.0f, true, ink);
    drawCaption (g, "Each kind at p = 0, 0.5 and 1, first at rest, then fully hovered (glow, larger thumb, hovered arrow).",
                 { sMargin, sMargin + 30, sheetWidth - 2 * sMargin, 24 }, 17.0f, false, ink.withAlpha (0.75f));

    int y = sMargin + 70;

    for (const auto& row : rows)
    {
        int x = sMargin, rowHeight = 0;

        for (auto index : row)
            rowHeight = juce::jmax (rowHeight, kinds[index].height);

        for (auto index : row)
        {
            const auto& kind = kinds[index];
            drawCaption (g, kind.label, { x, y, groupWidth (kind), sLabelHeight - 6 }, 19.0f, true, ink);

            int cellX = x;
            std::vector<juce::Image> cells;

            // Rest comes first, so cells 0 to 2 are the resting pictures and 3 to 5 the hovered
            // ones. The comparisons below depend on this order.
            for (auto hovered : { false, true })
            {
                for (auto p : sProportions)
                {
                    const auto cell = paintCell (kind, p, hovered);
                    // This and the comparisons below report without stopping, so the sheet is
                    // still written when a cell is wrong and can be looked at.
                    EXPECT_TRUE (drewSomething (cell)) << kind.label << " at " << p << (hovered ? " hovered" : "");
                    cells.push_back (cell);

                    const auto cellY = y + sLabelHeight;
                    g.setColour (juce::Colours::white.withAlpha (0.10f));
                    g.fillRoundedRectangle (juce::Rectangle<int> (cellX, cellY, kind.width, kind.height).toFloat().expanded (4.0f), 6.0f);
                    // Images are drawn with the opacity of the current fill. Without this line the
                    // cell would come out at the 10 percent of the plate behind it.
                    g.setOpacity (1.0f);
                    g.drawImageAt (cell, cellX, cellY);

                    // Exact comparison is fine here, since p is taken unchanged from the literals
                    // in sProportions.
                    const auto text = juce::String ("p ") + (exactlyEqual (p, 0.0f) ? "0" : (exactlyEqual (p, 1.0f) ? "1" : "0.5"))
                                        + (hovered ? "\nhover" : "");
                    drawCaption (g, text, { cellX - 8, cellY + kind.height + 4, kind.width + 16, sCaptionHeight - 4 },
                                 13.0f, hovered, ink.withAlpha (0.85f), juce::Justification::centredTop);

                    cellX += kind.width + sCellGap;
                }

                // Adds the second gap between the resting and the hovered half, the extra one that
                // groupWidth counts.
                cellX += sCellGap;
            }

            // cells: p = 0, 0.5, 1 at rest, then the same hovered
            for (size_t a = 0; a < 3; ++a)
            {
                for (size_t b = a + 1; b < 3; ++b)
                {
                    // True just for the pair p = 0 and p = 1 of a looping kind. The check works
                    // both ways: those two cells must be identical, and any other pair must
                    // differ.
                    const auto meet = kind.endsMeet && a == 0 && b == 2;
                    EXPECT_EQ (samePixels (cells[a], cells[b]), meet) << kind.label << ": p " << sProportions[a]
                                                                      << " and " << sProportions[b];
                }

                EXPECT_FALSE (samePixels (cells[a], cells[a + 3])) << kind.label << ": hover does not show at p "
                                                                   << sProportions[a];
            }

            x += groupWidth (kind) + sGroupGap;
        }

        // Must add up the same parts as the measuring pass, otherwise the rows would run past the
        // bottom of the sheet.
        y += sLabelHeight + rowHeight + sCaptionHeight + sGroupGap;
    }

    const juce::File folder (BRIMSOLT_TEST_ARTEFACTS_DIR);
    // Also succeeds when the folder already exists, so repeated runs are fine.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("slider-contact-sheet.png");
    // A JUCE FileOutputStream appends to an existing file, so the sheet of an earlier run has to
    // go first or the new picture would land behind it.
    file.deleteFile();

    {
        // The scope closes the stream, which flushes it to disk, before the file size is read
        // below.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }

    // A missing file has size 0 and fails as well. The limit is a rough floor for a sheet with
    // real content, not an expected size.
    EXPECT_GT (file.getSize(), 10000);
}
