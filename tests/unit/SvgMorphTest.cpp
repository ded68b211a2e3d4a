/*
 * Checks how SVG key frames are blended and drawn, from single attributes up to pixels. The lowest
 * layer blends the numbers in two attribute texts, the next pairs the attributes and children of
 * two XML trees, and the slider picks two neighbouring key frames for a proportion and draws the
 * result. Most tests feed small SVG texts through parse(). The drawing tests also read the
 * slider's interpolatedSvg, which is kept between draws, so they depend on the order of the calls
 * made on one slider.
 */
#include <gtest/gtest.h>

#include "DravikSlider.h"

#include <clocale>
#include <locale>
#include <string>

namespace
{
    // A failed parse is reported but does not stop the test, and the null pointer is still
    // returned. Callers that dereference it need well-formed text.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        auto xml = juce::parseXML (juce::String (text));
        EXPECT_NE (xml, nullptr) << text;
        return xml;
    }

    juce::String morphedAttribute (const char* a, const char* b, float t, const char* attribute)
    {
        // The blended tree and both parsed trees are temporaries that die with this statement, so
        // the attribute has to be returned by value.
        return interpolateSvgXml (*parse (a), *parse (b), t)->getStringAttribute (attribute);
    }

    // A key frame whose only picture is a rectangle of the given width (and height 10).
    std::unique_ptr<juce::XmlElement> rectangleKeyframe (int width)
    {
        // c_str() points into a temporary string that lives until this statement ends, and parse()
        // copies the text before that.
        return parse (("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                       "<rect x=\"0\" y=\"0\" width=\"" + std::to_string (width) + "\" height=\"10\" fill=\"#000000\"/>"
                       "</svg>").c_str());
    }

    // Builds the frames from widths because an initializer list of unique_ptr could not be moved
    // into a vector.
    std::vector<std::unique_ptr<juce::XmlElement>> rectangleKeyframes (std::initializer_list<int> widths)
    {
        std::vector<std::unique_ptr<juce::XmlElement>> frames;

        for (auto w : widths)
            frames.push_back (rectangleKeyframe (w));

        return frames;
    }

    // Draws once off screen and returns the picture's width in its own units, before the scaling
    // into the box. That is why a 10 wide rectangle reports 10. A result of -1 means no drawable
    // was built, which no real width can match.
    float morphedWidthAt (DravikSlider& slider, float proportion)
    {
        auto image = juce::Image (juce::Image::ARGB, 66, 434, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        slider.drawInterpolatedSvg (g, { 0, 0, 66, 434 }, proportion, 38.0f);
        return slider.interpolatedSvg != nullptr ? slider.interpolatedSvg->getDrawableBounds().getWidth() : -1.0f;
    }

    // The three texts are raw UTF-8 bytes and t runs from 0 (first text) to 1 (second text).
    struct AttributeCase
    {
        const char* name;
        const char* a;
        const char* b;
        float t;
        const char* expected;
    };

    // Numbers are paired by their order, and the text between them comes from the first string.
    // "#1a2b3c" and "#4d5a6f" hold 1, 2, 3 and 4, 5, 6, giving 2.5, 3.5, 4.5 at one half. In
    // "#4d5e6f" the 5e6 is a single number, so the counts are 3 and 2 and the first text stays
    // untouched. The literal "\xc3\xa9" "1..." is split to keep the digit out of the escape.
    const AttributeCase sAttributeCases[] = {
        { "two numbers, separators of the first kept", "10,20", "30 , 40", 0.5f, "20.000000,30.000000" },
        { "same text rewritten in six decimals", "M1 2.5L-3 4e1", "M1 2.5L-3 4e1", 0.0f, "M1.000000 2.500000L-3.000000 40.000000" },
        { "t = 1 takes the second numbers", "translate(0 0)", "translate(8 -2)", 1.0f, "translate(8.000000 -2.000000)" },
        { "minus signs belong to the numbers", "1-2", "3-4", 0.5f, "2.000000-3.000000" },
        { "a number that turns non-negative keeps a blank as its separator", "5-5", "5 5", 1.0f, "5.000000 5.000000" },
        { "a number that stays negative keeps its sign as the separator", "5-5", "6-7", 1.0f, "6.000000-7.000000" },
        { "a point that separated two numbers becomes a blank", "5.5.5", "1.5.5", 1.0f, "1.500000 0.500000" },
        { "small results are written without exponent", "0.000001", "0", 0.5f, "0.000000" },
        { "hexadecimal colours with equal digit runs blend", "#1a2b3c", "#4d5a6f", 0.5f, "#2.500000a3.500000b4.500000c" },
        { "a digit, e and a digit read as an exponent", "#1a2b3c", "#4d5e6f", 0.5f, "#1a2b3c" },
        { "hexadecimal colours with other digit runs stay", "#112233", "#1a2b3c", 0.5f, "#112233" },
        { "different number counts keep the first", "1 2 3", "4 5", 0.5f, "1 2 3" },
        { "no numbers at all", "none", "none", 0.5f, "none" },
        { "plus sign, leading and trailing points", "+5 .25 5.", "+7 .75 7.", 0.5f, "6.000000 0.500000 6.000000." },
        { "non-ASCII text between numbers", "\xc3\xa9" "1\xc3\xa9", "2", 1.0f, "\xc3\xa9" "2.000000\xc3\xa9" },
    };

    // Shared by the plain test and the locale test, so both expect exactly the same text.
    void expectAttributeCases()
    {
        // fromUTF8 is needed for the non-ASCII entry, since the plain String constructor expects
        // ASCII characters.
        for (const auto& c : sAttributeCases)
            EXPECT_EQ (interpolateAttribute (juce::String::fromUTF8 (c.a), juce::String::fromUTF8 (c.b), c.t),
                       juce::String::fromUTF8 (c.expected))
                << c.name;
    }

    // Switches the C and C++ locales of the whole process to one with a decimal comma.
    class DecimalCommaLocale : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (auto* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8" })
            {
                try
                {
                    // Throws if the locale is not installed, before anything global has changed,
                    // so the loop can simply try the next name.
                    const std::locale candidate (name);
                    previousCppLocale = std::locale::global (candidate);
                    previousCLocale = std::setlocale (LC_ALL, nullptr);
                    std::setlocale (LC_ALL, name);
                    active = true;
                    return;
                }
                catch (const std::runtime_error&)
                {
                }
            }

            // Reached only when none of the names worked. The test then counts as skipped, not
            // failed.
            GTEST_SKIP() << "no locale with a decimal comma is installed (generate one with: "
                            "localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
        }

        void TearDown() override
        {
            if (active)
            {
                std::locale::global (previousCppLocale);
                std::setlocale (LC_ALL, previousCLocale.c_str());
            }
        }

        std::locale previousCppLocale;
        std::string previousCLocale;
        // TearDown also runs after a skip in SetUp; while this is false it leaves the locales
        // alone.
        bool active = false;
    };
}

//==============================================================================
TEST (SvgMorphAttributeTest, BlendsNumbersInSixDecimals)
{
    expectAttributeCases();
}

TEST_F (DecimalCommaLocale, SvgMorphAttributesStillUseADecimalPoint)
{
    // Proves that the comma is really in force. With a decimal point here the checks below would
    // pass without testing anything.
    ASSERT_EQ (std::use_facet<std::numpunct<char>> (std::locale()).decimal_point(), ',');
    expectAttributeCases();
    // Goes through the XML layer too: a quarter of the way from 0.5 to 1.5 is 0.75, and from 1 to
    // 3 it is 1.5.
    EXPECT_EQ (morphedAttribute ("<path d=\"M0.5 1\"/>", "<path d=\"M1.5 3\"/>", 0.25f, "d"), "M0.750000 1.500000");
}

//==============================================================================
TEST (SvgMorphXmlTest, AttributesOnlyInOneKeyFrameAndWithoutDigitsStay)
{
    const auto morph = interpolateSvgXml (*parse ("<rect x=\"0\" opacity=\"0.5\" fill=\"red\" class=\"a1\"/>"),
                                          *parse ("<rect x=\"10\" y=\"3\" fill=\"blue\" class=\"none\"/>"), 0.5f);

    // Halfway between 0 and 10. A blended number always appears with six decimals, even when it is
    // whole.
    EXPECT_EQ (morph->getStringAttribute ("x"), "5.000000");
    EXPECT_FALSE (morph->hasAttribute ("y"));                  // only in the second key frame
    EXPECT_EQ (morph->getStringAttribute ("opacity"), "0.5");   // only in the first
    EXPECT_EQ (morph->getStringAttribute ("fill"), "red");      // no digits
    EXPECT_EQ (morph->getStringAttribute ("class"), "a1");      // digits on one side only
    EXPECT_EQ (morph->getAttributeName (0), "x");               // order of the first kept
}

// The first tree sets the structure: its three children all appear in the result, and the second
// tree, with two, supplies numbers only where it has a child at the same position.
TEST (SvgMorphXmlTest, ChildrenAndTextArePairedByPosition)
{
    const auto a = parse ("<g><circle r=\"2\"/><text>10</text><rect width=\"4\"/></g>");
    const auto b = parse ("<g><rect r=\"6\"/><text>20</text></g>");
    // Kept to show that the blend builds a tree of its own and leaves the first key frame as it
    // was.
    const auto aBefore = a->toString();

    const auto morph = interpolateSvgXml (*a, *b, 0.5f);

    ASSERT_EQ (morph->getNumChildElements(), 3);
    EXPECT_EQ (morph->getChildElement (0)->getTagName(), "circle"); // tag names are not compared
    // Halfway from 2 to 6, although one is a circle and the other a rect.
    EXPECT_EQ (morph->getChildElement (0)->getStringAttribute ("r"), "4.000000");
    EXPECT_EQ (morph->getChildElement (1)->getAllSubText(), "15.000000");
    EXPECT_EQ (morph->getChildElement (2)->getStringAttribute ("width"), "4"); // beyond the second's children
    EXPECT_EQ (a->toString(), aBefore);
}

//==============================================================================
TEST (SvgMorphDrawTest, KeyFrameChoiceFollowsTheProportion)
{
    // The arrays behind the widths live as long as the cases, because each list is initialised in
    // place as a member of the aggregate.
    struct Case
    {
        std::initializer_list<int> widths;
        float proportion;
        float expectedWidth;
    };

    // With three frames the proportion spans two steps. 0.25 * 2 = 0.5 lies halfway between 10 and
    // 20, giving 15; 0.75 * 2 = 1.5 lies halfway between 20 and 40, giving 30.
    const Case cases[] = {
        { { 10 }, 0.0f, 10.0f },
        { { 10 }, 0.7f, 10.0f },
        { { 10, 20, 40 }, 0.0f, 10.0f },
        { { 10, 20, 40 }, 0.25f, 15.0f },
        { { 10, 20, 40 }, 0.5f, 20.0f },
        { { 10, 20, 40 }, 0.75f, 30.0f },
        { { 10, 20, 40 }, 1.0f, 40.0f },
        { { 10, 20, 40 }, 1.5f, 40.0f },  // clamped
        { { 10, 20, 40 }, -1.0f, 10.0f }, // clamped
    };

    for (const auto& c : cases)
    {
        // A new slider for each case, so no picture kept from an earlier proportion can take part.
        DravikSlider slider;
        slider.setSvgKeyframes (rectangleKeyframes (c.widths));
        EXPECT_NEAR (morphedWidthAt (slider, c.proportion), c.expectedWidth, 1.0e-3f) << c.proportion;
    }
}

TEST (SvgMorphDrawTest, RebuildsOnlyWhenTheProportionOrTheKeyFramesChange)
{
    DravikSlider slider;
    slider.setSvgKeyframes (rectangleKeyframes ({ 10, 20 }));

    morphedWidthAt (slider, 0.5f);
    // The address identifies the drawable: if the next draw at the same proportion leaves it
    // unchanged, the picture was reused.
    const auto* first = slider.interpolatedSvg.get();
    EXPECT_FLOAT_EQ (slider.interpolatedSvgProportion, 0.5f);

    morphedWidthAt (slider, 0.5f);
    EXPECT_EQ (slider.interpolatedSvg.get(), first);

    EXPECT_NEAR (morphedWidthAt (slider, 1.0f), 20.0f, 1.0e-3f);

    // The proportion stays at 1.0 while the frames change. A picture remembered by its proportion
    // alone would still be 20 wide, so new frames must also discard it.
    slider.setSvgKeyframes (rectangleKeyframes ({ 50, 60 }));
    EXPECT_NEAR (morphedWidthAt (slider, 1.0f), 60.0f, 1.0e-3f);
}

// The picture is 67 by 66 and the box 38 by 38, centred at the bottom of the 66 by 434 area. The
// smaller ratio, 38 / 67, decides the scale for both directions, so the width fills the box and a
// little height is left over.
TEST (SvgMorphDrawTest, FitsThePictureIntoTheBoxAtTheBottom)
{
    DravikSlider slider;
    std::vector<std::unique_ptr<juce::XmlElement>> frames;
    frames.push_back (parse ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"67\" height=\"66\">"
                             "<rect x=\"0\" y=\"0\" width=\"67\" height=\"66\" fill=\"#ff0000\"/></svg>"));
    slider.setSvgKeyframes (std::move (frames));

    auto image = juce::Image (juce::Image::ARGB, 66, 434, true, juce::SoftwareImageType());
    {
        // The Graphics object ends with this inner block, before any pixel is read.
        juce::Graphics g (image);
        slider.drawInterpolatedSvg (g, { 0, 0, 66, 434 }, 0.0f, 38.0f);
    }

    ASSERT_NE (slider.interpolatedSvg, nullptr);
    const auto transform = slider.interpolatedSvg->getTransform();
    const auto s = 38.0f / 67.0f;
    EXPECT_NEAR (transform.mat00, s, 1.0e-6f);
    EXPECT_NEAR (transform.mat11, s, 1.0e-6f);
    // (66 - 38) / 2 = 14 centres the box horizontally.
    EXPECT_NEAR (transform.mat02, 14.0f, 1.0e-4f);
    // The box starts at 434 - 38 = 396. The scaled height is about 37.43, and half of the
    // remaining 0.57 is added on top, which gives about 396.28.
    EXPECT_NEAR (transform.mat12, 396.0f + (38.0f - 66.0f * s) * 0.5f, 1.0e-4f);

    // 38 wide from x 14, about 37.4 high from y 396.3.
    EXPECT_EQ (image.getPixelAt (15, 420).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (50, 420).getAlpha(), 255);
    // Columns 14 to 51 are covered, so 13 and 52 are the first ones outside on either side.
    EXPECT_EQ (image.getPixelAt (13, 420).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (52, 420).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (33, 395).getAlpha(), 0);
    // Row 396 is covered only in part because the picture starts at 396.28, so the checks use the
    // rows above and below it.
    EXPECT_EQ (image.getPixelAt (33, 397).getAlpha(), 255);
}

TEST (SvgMorphDrawTest, NothingToDrawIsHandledQuietly)
{
    // A null pointer among the texts stands for a missing key frame.
    struct Case
    {
        const char* name;
        std::vector<const char*> frames;
    };

    const Case cases[] = {
        { "no key frames", {} },
        { "an empty entry", { "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>", nullptr } },
        { "a picture without extent", { "<svg xmlns=\"http://www.w3.org/2000/svg\"><g/></svg>" } },
        { "not a picture", { "<note>12</note>" } },
    };

    for (const auto& c : cases)
    {
        DravikSlider slider;
        std::vector<std::unique_ptr<juce::XmlElement>> frames;

        // Null entries bypass parse(), which would report them as a failure.
        for (auto* text : c.frames)
            frames.push_back (text != nullptr ? parse (text) : nullptr);

        slider.setSvgKeyframes (std::move (frames));

        auto image = juce::Image (juce::Image::ARGB, 66, 434, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            // At 0.5 a pair of frames is blended halfway, so the case with a null entry needs the
            // missing frame as well as the good one.
            slider.drawInterpolatedSvg (g, { 0, 0, 66, 434 }, 0.5f, 38.0f);
        }

        // The image starts fully transparent, so any alpha above 0 was drawn. Every third pixel in
        // both directions is sampled, 22 * 145 = 3190 in all, and the first hit ends the test with
        // the name of its case.
        for (int y = 0; y < 434; y += 3)
            for (int x = 0; x < 66; x += 3)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << c.name;
    }
}
