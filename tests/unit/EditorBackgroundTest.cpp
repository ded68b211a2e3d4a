/*
 * Checks the pre-rendered editor backgrounds pixel by pixel against images the tests draw
 * themselves from layer recipes. renderLayers turns a recipe into an image, and expectBands
 * compares the editor's image with renderings that lack one glow to find the rows where that glow
 * shows. The product editor's background is drawn at 2130 by 1200 with artwork on top, the base
 * editor's at 1065 by 600 without artwork. The last tests use small local editors to pin which
 * class renders the background during construction, and how often.
 */
#include "EditorTestSupport.h"

using namespace editortest;

namespace
{
    // A vertical gradient between two ARGB colours. Above and below its two ends the gradient
    // holds the end colour, so a fully transparent end adds nothing beyond that point.
    struct GlowLayer
    {
        juce::uint32 fromColour;
        float fromY;
        juce::uint32 toColour;
        float toY;
    };

    // A background built layer by layer: gradient, noise at a fraction of its alpha, glows.
    struct LayerRecipe
    {
        int width, height;
        juce::uint32 top, bottom;
        float noiseAlphaScale;
        std::vector<GlowLayer> glows;
    };

    // Draws in a fixed order: opaque gradient, noise, then the glows in list order. Blending
    // depends on that order, so changing it would change pixels.
    juce::Image renderLayers (const LayerRecipe& recipe)
    {
        juce::Image image (juce::Image::ARGB, recipe.width, recipe.height, true);
        juce::Graphics g (image);

        g.setGradientFill (juce::ColourGradient (juce::Colour (recipe.top), 0.0f, 0.0f, juce::Colour (recipe.bottom),
                                                 0.0f, (float) recipe.height, false));
        g.fillRect (image.getBounds());

        // loadFrom decodes a new image each time. One taken from the image cache would share its
        // pixels, and the scaling below would add up from one rendering to the next.
        auto noise = juce::ImageFileFormat::loadFrom (BinaryResources::backgroundDitherNoise_png,
                                                      (size_t) BinaryResources::backgroundDitherNoise_pngSize);
        noise.multiplyAllAlphas (recipe.noiseAlphaScale);
        // Drawn once at the origin in its own size, neither stretched nor tiled.
        g.drawImageAt (noise, 0, 0);

        for (const auto& glow : recipe.glows)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (glow.fromColour), 0.0f, glow.fromY,
                                                     juce::Colour (glow.toColour), 0.0f, glow.toY, false));
            // Each glow fills the whole image; the transparent end of its gradient is what
            // confines it to its rows.
            g.fillRect (image.getBounds());
        }

        return image;
    }

    // Takes the recipe by value, so the caller's list stays whole. The index must be below the
    // number of glows.
    LayerRecipe without (LayerRecipe recipe, size_t glowIndex)
    {
        recipe.glows.erase (recipe.glows.begin() + (std::ptrdiff_t) glowIndex);
        return recipe;
    }

    // Compares the columns from x0 up to but not including x1, and stops at the first difference.
    bool rowsEqual (const juce::Image& a, const juce::Image& b, int row, int x0, int x1)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int x = x0; x < x1; ++x)
            if (da.getPixelColour (x, row) != db.getPixelColour (x, row))
                return false;

        return true;
    }

    // The glow bands of a background, each checked against renderings that leave one glow out:
    // where a glow adds nothing the rows are identical, where it adds light they differ. The last
    // few rows of a fading glow carry an alpha too small to change a pixel, so the bands of
    // presence stop a little short of the glow's end.
    struct GlowBand
    {
        const char* name;
        size_t glowIndex; // in the recipe's glow list
        // endRow is exclusive, so 0 and 888 mean rows 0 to 887.
        int firstRow, endRow;
        // True if every row of the band must differ from the rendering without the glow, false if
        // every row must match it.
        bool adds;
    };

    class BackgroundGlows : public ::testing::Test
    {
    protected:
        void expectBands (const juce::Image& actual, const LayerRecipe& recipe, const std::vector<GlowBand>& bands,
                          int x0, int x1)
        {
            for (const auto& band : bands)
            {
                // The other glows stay in the reference, so a difference in a row can be put down
                // to this one glow.
                const auto reference = renderLayers (without (recipe, band.glowIndex));
                int wrongRows = 0;

                for (int row = band.firstRow; row < band.endRow; ++row)
                    if (rowsEqual (actual, reference, row, x0, x1) == band.adds)
                        ++wrongRows;

                // Rows are counted first and reported once, which gives one message per band
                // instead of hundreds.
                EXPECT_EQ (wrongRows, 0) << band.name << " rows " << band.firstRow << " to " << band.endRow - 1;
            }
        }

        // A fixture member, so it outlives the editors that the tests create as locals.
        BrimsoltAudioProcessor processor;
    };

    // Adds nothing but an empty button handler, so the background it shows is the one the base
    // class rendered.
    struct BaseOnlyEditor : CommonAudioProcessorEditor
    {
        using CommonAudioProcessorEditor::CommonAudioProcessorEditor;
        void buttonClicked (juce::Button*) override {}
    };

    // Positions are in background pixels, twice those of the base recipe: the lower glow starts at
    // 888 = 2 * 444 and the upper one ends at 780 = 2 * 390. Colours, noise scale and the faint
    // alphas differ slightly between the two, so neither recipe can be derived from the other.
    const LayerRecipe sProductRecipe { 2130, 1200, 0xffffbab8, 0xffe17e7e, 0.02f,
                                       { { 0x00fe4c46, 888.0f, 0x4cfe4c46, 1200.0f },
                                         { 0x19ffffff, 0.0f, 0x00ffffff, 780.0f },
                                         { 0x19ffffff, 0.0f, 0x00ffffff, 168.0f } } };

    const LayerRecipe sBaseRecipe { 1065, 600, 0xffffb8b8, 0xffe07e7e, 0.05f,
                                    { { 0x00ff4747, 444.0f, 0x4cff4747, 600.0f },
                                      { 0x1affffff, 0.0f, 0x00ffffff, 390.0f },
                                      { 0x1affffff, 0.0f, 0x00ffffff, 84.0f } } };

    // Columns of the product background that no artwork touches.
    constexpr int sPlainX0 = 1400, sPlainX1 = 1700;

    struct Artwork
    {
        const char* name;
        const char* data;
        int size;
        float x, y;
    };

    // Places are in background pixels, so the title at 52, 52 appears at 26, 26 in the editor. The
    // list order is also the drawing order.
    const Artwork sArtwork[] = {
        { "title", BinaryResources::Brimsolt_svg, BinaryResources::Brimsolt_svgSize, 52, 52 },
        { "icons", BinaryResources::icons_v3_svg, BinaryResources::icons_v3_svgSize, 210, 968 },
        { "labels", BinaryResources::labels_v3_svg, BinaryResources::labels_v3_svgSize, 210, 1058 },
        { "move", BinaryResources::move_v2_svg, BinaryResources::move_v2_svgSize, 1226, 976 },
        { "direction", BinaryResources::DIRECTION_v2_svg, BinaryResources::DIRECTION_v2_svgSize, 1212, 1066 },
        { "mix icon", BinaryResources::mix_icon_svg, BinaryResources::mix_icon_svgSize, 1820, 970 },
        { "mix label", BinaryResources::mix_label_svg, BinaryResources::mix_label_svgSize, 1820, 1060 },
        { "logo", BinaryResources::dravik_logo_brimsolt_v2_svg, BinaryResources::dravik_logo_brimsolt_v2_svgSize, 1782, 42 },
        { "frame 7", BinaryResources::Frame_7_svg, BinaryResources::Frame_7_svgSize, 68, 430 },
    };
} // namespace

//==============================================================================
TEST_F (BackgroundGlows, ProductBackgroundIsTheLayerRecipeAtTwiceTheEditorSize)
{
    BrimsoltAudioProcessorEditor editor (processor);

    // The sizes are asserted first, because a comparison by pixel means little between images of
    // different size.
    ASSERT_EQ (editor.backgroundImage.getWidth(), 2130);
    ASSERT_EQ (editor.backgroundImage.getHeight(), 1200);

    auto expected = renderLayers (sProductRecipe);
    {
        // The inner block ends the drawing context before the image is compared.
        juce::Graphics g (expected);

        for (const auto& art : sArtwork)
            if (auto picture = juce::Drawable::createFromImageData (art.data, (size_t) art.size))
                picture->draw (g, 1.0f, juce::AffineTransform::translation (art.x, art.y));
    }

    EXPECT_TRUE (differingPixels (editor.backgroundImage, expected).empty());
}

TEST_F (BackgroundGlows, ProductGlowsCoverTheirRows)
{
    BrimsoltAudioProcessorEditor editor (processor);

    // The bands leave gaps where a glow is too faint to judge: the lower glow starts at 888 but is
    // required from 900, and the upper one ends at 780 but is required up to row 679. The columns
    // are free of artwork, as the references contain none.
    expectBands (editor.backgroundImage, sProductRecipe,
                 { { "lower glow absent", 0, 0, 888, false },
                   { "lower glow present", 0, 900, 1200, true },
                   { "upper glow present", 1, 0, 680, true },
                   { "upper glow absent", 1, 780, 1200, false },
                   { "edge glow present", 2, 0, 140, true },
                   { "edge glow absent", 2, 168, 1200, false } },
                 sPlainX0, sPlainX1);
}

TEST_F (BackgroundGlows, ProductLowerGlowReachesItsFullAlphaAtTheBottomEdge)
{
    BrimsoltAudioProcessorEditor editor (processor);
    // The recipe without glows gives the colour beneath. The other two glows end at rows 780 and
    // 168, so at row 1199 the lower glow is the only one missing.
    const auto unglowed = imageRowMean (renderLayers ({ 2130, 1200, 0xffffbab8, 0xffe17e7e, 0.02f, {} }), 1199, sPlainX0, sPlainX1);
    const auto actual = imageRowMean (editor.backgroundImage, 1199, sPlainX0, sPlainX1);
    // Row 1199 has its centre at 1199.5, which is 311.5 of the 312 rows down the glow. That gives
    // 76 / 255 * 311.5 / 312, about 0.2976. A green of 126 beneath would become 76 * 0.2976 + 126
    // * 0.7024, about 111.
    const double alpha = (double) 0x4c / 255.0 * (1199.5 - 888.0) / 312.0;
    const juce::Colour glow (0xfffe4c46);

    // The framework's integer blending loses up to about one unit per layer.
    EXPECT_NEAR (actual[0], glow.getRed() * alpha + unglowed[0] * (1.0 - alpha), 1.5);
    EXPECT_NEAR (actual[1], glow.getGreen() * alpha + unglowed[1] * (1.0 - alpha), 1.5);
    EXPECT_NEAR (actual[2], glow.getBlue() * alpha + unglowed[2] * (1.0 - alpha), 1.5);
}

TEST_F (BackgroundGlows, ProductArtworkLandsAtItsPlaces)
{
    BrimsoltAudioProcessorEditor editor (processor);
    const auto plain = renderLayers (sProductRecipe);
    // The plain rendering has the glows but no artwork, so the pixels that differ are those the
    // artwork changed.
    const auto changed = differingPixels (editor.backgroundImage, plain);

    std::vector<juce::Rectangle<int>> areas;

    for (const auto& art : sArtwork)
    {
        auto picture = juce::Drawable::createFromImageData (art.data, (size_t) art.size);
        ASSERT_NE (picture, nullptr) << art.name;
        // The bounds are rounded outwards and widened by one pixel to take in softened edges.
        const auto area = picture->getDrawableBounds().translated (art.x, art.y).getSmallestIntegerContainer().expanded (1);
        areas.push_back (area);

        // Catches a picture that is missing or drawn elsewhere, since nothing would have changed
        // in its area.
        const auto inside = std::count_if (changed.begin(), changed.end(), [&] (auto p) { return area.contains (p); });
        EXPECT_GT (inside, 0) << art.name << " is not drawn at " << area.toString();
    }

    // The reverse check: no changed pixel may lie outside all of the areas, which catches artwork
    // that is shifted, too large or not in the list.
    const auto outside = std::count_if (changed.begin(), changed.end(), [&] (auto p)
    {
        return std::none_of (areas.begin(), areas.end(), [p] (auto a) { return a.contains (p); });
    });
    EXPECT_EQ (outside, 0);
}

TEST_F (BackgroundGlows, PaintShowsTheBackgroundAtHalfScaleOverTheWholeEditor)
{
    BrimsoltAudioProcessorEditor editor (processor);
    const auto shown = snapshot (editor);
    const juce::Image::BitmapData background (editor.backgroundImage, juce::Image::BitmapData::readOnly);

    // Points that no child covers; the corners pin the scale.
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (700, 20), juce::Point<int> (1064, 599),
                    juce::Point<int> (880, 560), juce::Point<int> (700, 300), juce::Point<int> (30, 590) })
    {
        // At half scale one editor pixel covers a 2 by 2 block of the background. Point 1064, 599
        // covers the block from 2128, 1198 to 2129, 1199, the very last one.
        const auto a = background.getPixelColour (2 * p.x, 2 * p.y);
        const auto b = background.getPixelColour (2 * p.x + 1, 2 * p.y + 1);
        // The mean of two diagonal pixels stands for the block, so a small difference per channel
        // is allowed for the other two pixels and the rounding.
        const auto expected = a.interpolatedWith (b, 0.5f);
        EXPECT_LE (largestChannelDifference (shown.getPixelAt (p.x, p.y), expected), 4) << p.toString();
    }
}

//==============================================================================
TEST_F (BackgroundGlows, BaseBackgroundAloneIsTheEditorSizedLayerRecipe)
{
    BaseOnlyEditor editor (processor);

    ASSERT_EQ (editor.backgroundImage.getWidth(), 1065);
    ASSERT_EQ (editor.backgroundImage.getHeight(), 600);
    EXPECT_TRUE (differingPixels (editor.backgroundImage, renderLayers (sBaseRecipe)).empty());

    // The base background has no artwork, so the bands are checked over its full width.
    expectBands (editor.backgroundImage, sBaseRecipe,
                 { { "bottom glow absent", 0, 0, 444, false },
                   { "bottom glow present", 0, 450, 600, true },
                   { "top glow present", 1, 0, 340, true },
                   { "top glow absent", 1, 390, 600, false },
                   { "edge glow present", 2, 0, 70, true },
                   { "edge glow absent", 2, 84, 600, false } },
                 0, 1065);
}

TEST_F (BackgroundGlows, BaseBackgroundFollowsTheConfiguredColoursButNotTheirAlphas)
{
    // A copy, so the shared j_config stays as it is for other tests.
    jproj_config config = j_config;
    config.backgroundTopColour = juce::Colour (0xff102030);
    config.backgroundBottomColour = juce::Colour (0xff405060);
    // The three glow colours carry alphas of 0x10, 0x20 and 0x00. The recipe below expects 0x4c,
    // 0x1a and 0x1a instead, so even the edge glow configured as fully transparent must show.
    config.backgroundBottomGlowColour = juce::Colour (0x1000ff00);
    config.backgroundTopGlowColour = juce::Colour (0x200000ff);
    config.backgroundTopEdgeGlowColour = juce::Colour (0x00ff0000);
    BaseOnlyEditor editor (processor, config);

    const LayerRecipe recipe { 1065, 600, 0xff102030, 0xff405060, 0.05f,
                               { { 0x0000ff00, 444.0f, 0x4c00ff00, 600.0f },
                                 { 0x1a0000ff, 0.0f, 0x000000ff, 390.0f },
                                 { 0x1aff0000, 0.0f, 0x00ff0000, 84.0f } } };
    EXPECT_TRUE (differingPixels (editor.backgroundImage, renderLayers (recipe)).empty());
}

TEST_F (BackgroundGlows, ProductEditorRendersTheBaseBackgroundFirstThenReplacesIt)
{
    struct RecordingEditor : CommonAudioProcessorEditor
    {
        // While the base constructor runs, a virtual call reaches the base version and not this
        // override. The override therefore has to be called from this constructor's body, once the
        // members are set up.
        explicit RecordingEditor (CommonAudioProcessor& p) : CommonAudioProcessorEditor (p) { preRenderStaticBackground(); }
        void buttonClicked (juce::Button*) override {}

        void preRenderStaticBackground() override
        {
            // Records what the base constructor left behind before replacing it with an 8 by 8
            // image.
            sizeFound = backgroundImage.getBounds();
            backgroundImage = juce::Image (juce::Image::ARGB, 8, 8, true);
            ++calls;
        }

        juce::Rectangle<int> sizeFound;
        // Initialised after the base constructor and before this constructor's body, so the count
        // covers the call made in the body.
        int calls = 0;
    };

    RecordingEditor editor (processor);

    EXPECT_EQ (editor.calls, 1);
    EXPECT_EQ (editor.sizeFound, juce::Rectangle<int> (1065, 600));
    EXPECT_EQ (editor.backgroundImage.getBounds(), juce::Rectangle<int> (8, 8));
}

TEST_F (BackgroundGlows, ProductEditorSkipsTheBaseBackgroundYetShowsTheSamePixels)
{
    BrimsoltAudioProcessorEditor editor (processor);
    // A juce::Image shares its pixels when copied, so a deep copy is needed to hold the background
    // as it is now.
    const auto background = editor.backgroundImage.createCopy();
    const auto shown = snapshot (editor);

    // Both backgrounds in turn, as an editor that did not skip the base one would render them.
    editor.CommonAudioProcessorEditor::preRenderStaticBackground();
    // The qualified call bypasses the override, and the size confirms that the base background
    // really took the product one's place before it is rendered again.
    ASSERT_EQ (editor.backgroundImage.getBounds(), juce::Rectangle<int> (1065, 600));
    editor.preRenderStaticBackground();

    // Rendering over an existing base background must give the same pixels as rendering without
    // one, both in the image and in the painted editor.
    EXPECT_TRUE (differingPixels (editor.backgroundImage, background).empty());
    EXPECT_TRUE (differingPixels (snapshot (editor), shown).empty());
}

TEST_F (BackgroundGlows, AnEditorThatRendersItsOwnBackgroundFindsNoBaseOneRendered)
{
    struct OwnBackgroundEditor : CommonAudioProcessorEditor
    {
        explicit OwnBackgroundEditor (CommonAudioProcessor& p)
            : CommonAudioProcessorEditor (p, j_config, BackgroundRendering::derivedEditor)
        {
            preRenderStaticBackground();
        }

        void buttonClicked (juce::Button*) override {}

        void preRenderStaticBackground() override
        {
            // Read before the assignment below, so it tells whether an image was there when the
            // override began.
            wasValid = backgroundImage.isValid();
            backgroundImage = juce::Image (juce::Image::ARGB, 8, 8, true);
            ++calls;
        }

        // Starts as true, so the false expected below can only come from the override having run
        // and found no image.
        bool wasValid = true;
        int calls = 0;
    };

    OwnBackgroundEditor editor (processor);

    EXPECT_EQ (editor.calls, 1);
    EXPECT_FALSE (editor.wasValid);
    EXPECT_EQ (editor.backgroundImage.getBounds(), juce::Rectangle<int> (8, 8));
}
