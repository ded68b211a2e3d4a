/*
 * Draws shadows and blurs into small software images and judges them by reading single pixels,
 * mostly their alpha. The helpers build a cleared canvas and a path, and renderOnce sends them
 * through a shadow's render method at a given scale. The shadow object outlives the call, so tests
 * can render with it repeatedly and watch getRenderCount to see when its mask is really rebuilt.
 * The last tests call ImageBlur directly, without a shadow around it.
 */
#include <gtest/gtest.h>

#include "DropShadow.h"
#include "ImageBlur.h"
#include "InnerShadow.h"

#include <cmath>

namespace
{
    // The image starts fully transparent, so any alpha found later was put there by the code under
    // test. The software type keeps the pixels in ordinary memory, whatever the platform's native
    // image type is.
    juce::Image blankCanvas (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    // JUCE returns transparent black for coordinates outside the image, so a mistyped position
    // reads as 0 and does not crash.
    int alphaAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getAlpha();
    }

    juce::Path rectanglePath (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addRectangle (x, y, w, h);
        return p;
    }

    juce::Path ellipsePath (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addEllipse (x, y, w, h);
        return p;
    }

    // Serves DropShadow and InnerShadow alike, since it needs nothing but render (g, path). The
    // shadow comes in by reference and keeps its cache between calls. The size is in logical
    // units: 50 at scale 2 gives an image of 100 by 100 pixels.
    template <typename Shadow>
    juce::Image renderOnce (Shadow& shadow, const juce::Path& path, int size, float scale = 1.0f)
    {
        auto image = blankCanvas (juce::roundToInt ((float) size * scale), juce::roundToInt ((float) size * scale));
        juce::Graphics g (image);
        // Must come before render, which is handed the path in logical coordinates and meets the
        // scale through the Graphics context.
        g.addTransform (juce::AffineTransform::scale (scale));
        shadow.render (g, path);
        return image;
    }
}

//==============================================================================
TEST (DropShadowTest, RectangleShadowIsSymmetricAboutTheOffsetAndFadesOverTheRadius)
{
    // Rectangle 40..60 in both directions, moved to 43..63 across and 45..65 down.
    DropShadow shadow (juce::Colours::black, 8, { 3, 5 });
    const auto image = renderOnce (shadow, rectanglePath (40, 40, 20, 20), 100);
    const int row = 55, column = 53;

    // The moved rectangle has its centre on the boundary between pixels 52 and 53 across, and
    // between 54 and 55 down. Pairs therefore step outwards from there: k = 9 compares the edge
    // pixels 43 and 62, and k = 19 compares 33 and 72, beyond the fade.
    for (int k = 0; k < 20; ++k)
    {
        EXPECT_NEAR (alphaAt (image, 52 - k, row), alphaAt (image, 53 + k, row), 1) << "k = " << k;
        EXPECT_NEAR (alphaAt (image, column, 54 - k), alphaAt (image, column, 55 + k), 1) << "k = " << k;
    }

    EXPECT_EQ (alphaAt (image, 53, 55), 255);              // well inside: opaque
    EXPECT_NEAR (alphaAt (image, 62, row), 128, 20);       // at the moved edge: about half
    EXPECT_NEAR (alphaAt (image, 63, row), 128, 20);
    EXPECT_GT (alphaAt (image, 63 + 6, row), 0);           // still fading inside the radius
    EXPECT_EQ (alphaAt (image, 63 + 9, row), 0);           // nothing beyond it
    // The mirror of the line above. Pixel 72 starts 9 beyond the right edge at 63, and pixel 33
    // ends at 34, which is 9 short of the left edge at 43.
    EXPECT_EQ (alphaAt (image, 43 - 10, row), 0);
}

TEST (DropShadowTest, SpreadGrowsAndShrinksTheShadow)
{
    const auto rect = rectanglePath (40, 40, 20, 20);
    // With radius 0 the edges stay hard, so the checks can ask for exactly 0 or 255. Across, the
    // plain shadow covers 40..60, the grown one 36..64 and the shrunk one 44..56. Hence x = 38 is
    // filled only in the grown image, and x = 42 is empty in the shrunk one.
    DropShadow plain (juce::Colours::black, 0);
    DropShadow grown (juce::Colours::black, 0, {}, 4);
    DropShadow shrunk (juce::Colours::black, 0, {}, -4);

    const auto plainImage = renderOnce (plain, rect, 100);
    const auto grownImage = renderOnce (grown, rect, 100);
    const auto shrunkImage = renderOnce (shrunk, rect, 100);

    EXPECT_EQ (alphaAt (plainImage, 38, 50), 0);
    EXPECT_EQ (alphaAt (grownImage, 38, 50), 255);
    EXPECT_EQ (alphaAt (plainImage, 42, 50), 255);
    EXPECT_EQ (alphaAt (shrunkImage, 42, 50), 0);
    EXPECT_EQ (alphaAt (shrunkImage, 50, 50), 255);
}

TEST (InnerShadowTest, StaysInsideItsPathAndFallsOnTheSideAwayFromTheOffset)
{
    const auto ellipse = ellipsePath (20, 20, 60, 60);
    InnerShadow shadow (juce::Colours::black, 6, { 4, 4 });
    const auto image = renderOnce (shadow, ellipse, 100);

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            // Measures from the pixel's centre to the middle of the circle, whose radius is 30.
            // The extra unit leaves room for the antialiased rim: pixel (80, 50) lies at 30.5 and
            // is skipped, pixel (81, 50) at 31.5 must be empty.
            if (std::hypot ((float) x + 0.5f - 50.0f, (float) y + 0.5f - 50.0f) > 31.0f)
            {
                ASSERT_EQ (alphaAt (image, x, y), 0) << x << ", " << y;
            }
        }

    // The hole moves down and right, so the shadow lies along the upper left inside edge.
    EXPECT_GT (alphaAt (image, 30, 30), 100);
    // The moved circle is centred on (54, 54). Pixel (30, 30) is about 33 away from that, outside
    // the hole and so in shadow. Pixel (70, 70) is about 23 away, nearly 7 inside the rim, which
    // is more than the blur radius of 6.
    EXPECT_LT (alphaAt (image, 70, 70), 10);
    EXPECT_EQ (alphaAt (image, 50, 50), 0);
}

TEST (InnerShadowTest, NothingOutsideAnEvenOddRing)
{
    juce::Path ring;
    // Even-odd filling is what makes the second ellipse cut a hole. With the default non-zero rule
    // the two ellipses would fill one solid disc.
    ring.setUsingNonZeroWinding (false);
    ring.addEllipse (10, 10, 80, 80);
    ring.addEllipse (30, 30, 40, 40);

    InnerShadow shadow (juce::Colours::black, 5, { 1, 1 });
    const auto image = renderOnce (shadow, ring, 100);

    EXPECT_EQ (alphaAt (image, 50, 50), 0); // centre hole
    EXPECT_EQ (alphaAt (image, 2, 50), 0);  // outside
    // Pixel (70, 50) is about 20.5 from the ring's centre, just beyond the inner rim at 20.
    // Measured from the centre moved by (1, 1) it is about 19.5 away, so it falls inside the moved
    // hole.
    EXPECT_GT (alphaAt (image, 70, 50), 0); // inner edge of the ring, lit by the moved hole
}

//==============================================================================
TEST (PathShadowCacheTest, RendersAgainOnlyWhenPathScaleOrGeometryChange)
{
    DropShadow shadow (juce::Colours::black, 4, { 1, 1 });
    const auto rect = rectanglePath (10, 10, 20, 20);
    auto image = blankCanvas (100, 100);

    // Returns the running total of renders, so the expected numbers below build on one another and
    // the calls must keep their order. A new Graphics for each call keeps the scales from
    // multiplying up.
    auto renderAt = [&] (const juce::Path& path, float scale)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        shadow.render (g, path);
        return shadow.getRenderCount();
    };

    EXPECT_EQ (renderAt (rect, 1.0f), 1);
    EXPECT_EQ (renderAt (rect, 1.0f), 1);                                // unchanged: cached
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 20, 20), 1.0f), 1);      // equal path, other object
    shadow.setOpacity (0.3f);
    shadow.setColour (juce::Colours::red);
    EXPECT_EQ (renderAt (rect, 1.0f), 1);                                // colour is applied when painting
    EXPECT_EQ (renderAt (rect, 2.0f), 2);                                // new scale
    EXPECT_EQ (renderAt (rect, 2.0f), 2);
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 21, 20), 2.0f), 3);      // new path
    shadow.setRadius (4);
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 21, 20), 2.0f), 3);      // same radius again
    shadow.setRadius (6);
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 21, 20), 2.0f), 4);
    shadow.setOffset ({ 2, 2 });
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 21, 20), 2.0f), 5);
    shadow.setSpread (1);
    EXPECT_EQ (renderAt (rectanglePath (10, 10, 21, 20), 2.0f), 6);
}

TEST (PathShadowCacheTest, OpacityScalesTheDrawnShadowWithoutRendering)
{
    DropShadow shadow (juce::Colours::black, 0);
    const auto rect = rectanglePath (10, 10, 20, 20);

    EXPECT_EQ (alphaAt (renderOnce (shadow, rect, 40), 20, 20), 255);
    shadow.setOpacity (0.5f);
    EXPECT_NEAR (alphaAt (renderOnce (shadow, rect, 40), 20, 20), 128, 1);
    // The colour brings its own alpha, 0x80, which replaces the opacity of 0.5 set before. If both
    // applied, the alpha would be about 64 and not 128.
    shadow.setColour (juce::Colour (0x80ff2000u));
    const auto tinted = renderOnce (shadow, rect, 40).getPixelAt (20, 20);
    EXPECT_NEAR (tinted.getAlpha(), 128, 1);
    EXPECT_EQ (tinted.getRed(), 255);
    // The image stores premultiplied colour, so a green of 32 at alpha 128 is kept as 16 and
    // scaled back on reading. The tolerance covers that rounding.
    EXPECT_NEAR (tinted.getGreen(), 0x20, 2);
    shadow.setOpacity (0.0f);
    EXPECT_EQ (alphaAt (renderOnce (shadow, rect, 40), 20, 20), 0);
    // Four draws with different opacity and colour have shared a single mask.
    EXPECT_EQ (shadow.getRenderCount(), 1);
}

TEST (PathShadowScaleTest, RendersAtThePhysicalPixelScale)
{
    // At scale 2 the shadow must match one rendered directly at double size: a mask rendered at
    // logical size and stretched would be softer and blockier.
    DropShadow scaled (juce::Colours::black, 5, { 2, 1 });
    // Radius, offset and path are all doubled by hand here, so the two images should agree pixel
    // by pixel.
    DropShadow direct (juce::Colours::black, 10, { 4, 2 });

    const auto atScale = renderOnce (scaled, ellipsePath (10, 12, 25, 20), 50, 2.0f);
    const auto atDouble = renderOnce (direct, ellipsePath (20, 24, 50, 40), 100);

    int worst = 0;

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            worst = juce::jmax (worst, std::abs (alphaAt (atScale, x, y) - alphaAt (atDouble, x, y)));

    EXPECT_LE (worst, 2);
}

//==============================================================================
TEST (PathShadowEdgeCaseTest, DegenerateInputsDrawSafely)
{
    struct Case
    {
        const char* name;
        juce::Path path;
        int radius;
        // Tells whether the drop shadow reaches pixel (20, 20), the one spot the loop looks at.
        bool drawsSomething;
    };

    juce::Path line;
    line.startNewSubPath (5, 5);
    line.lineTo (30, 5);

    // A negative radius is expected to draw like a zero one. The huge rectangle covers the checked
    // pixel and is still expected to leave it empty: a path of that size draws no shadow at all.
    const Case cases[] = {
        { "zero radius", rectanglePath (10, 10, 20, 20), 0, true },
        { "negative radius", rectanglePath (10, 10, 20, 20), -4, true },
        { "empty path", juce::Path(), 6, false },
        { "zero-size rectangle", rectanglePath (20, 20, 0, 0), 6, false },
        { "open line", line, 3, false },
        { "huge path", rectanglePath (0, 0, 1.0e6f, 1.0e6f), 4, false },
    };

    for (const auto& c : cases)
    {
        DropShadow drop (juce::Colours::black, c.radius);
        InnerShadow inner (juce::Colours::black, c.radius);
        const auto dropImage = renderOnce (drop, c.path, 40);
        const auto innerImage = renderOnce (inner, c.path, 40);

        EXPECT_EQ (alphaAt (dropImage, 20, 20) > 0, c.drawsSomething) << c.name;
        // In the 10..30 rectangles this pixel is 10 away from each edge and there is no offset, so
        // an inner shadow has nothing to put there.
        EXPECT_EQ (alphaAt (innerImage, 20, 20), 0) << c.name;
    }
}

TEST (PathShadowEdgeCaseTest, ZeroRadiusGivesTheHardShape)
{
    DropShadow shadow (juce::Colours::black, 0, { 2, 0 });
    const auto image = renderOnce (shadow, rectanglePath (10, 10, 10, 10), 40);

    // The square 10..20 moves to 12..22. Pixel 12 is the first one filled and 21 the last, since
    // the right edge at 22 is exclusive.
    EXPECT_EQ (alphaAt (image, 11, 15), 0);
    EXPECT_EQ (alphaAt (image, 12, 15), 255);
    EXPECT_EQ (alphaAt (image, 21, 15), 255);
    EXPECT_EQ (alphaAt (image, 22, 15), 0);
}

//==============================================================================
TEST (ImageBlurTest, SpreadsABlockExactlyByTheRadiusAndKeepsChannelsTogether)
{
    // One format has four interleaved channels and the other a single one, so the blur must step
    // correctly through both layouts.
    for (auto format : { juce::Image::ARGB, juce::Image::SingleChannel })
    {
        auto image = juce::Image (format, 60, 60, true, juce::SoftwareImageType());
        juce::Graphics (image).fillAll (juce::Colours::transparentBlack);
        {
            // The inner scope ends the Graphics object before the blur starts to work on the same
            // pixels.
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.fillRect (25, 25, 10, 10);
        }

        ImageBlur::blur (image, 6);

        // The block fills pixels 25 to 34. A radius of 6 must therefore reach exactly 19 on the
        // left and 40 on the right, with 18 and 41 still empty.
        EXPECT_GT (alphaAt (image, 25 - 6, 30), 0) << format;
        EXPECT_EQ (alphaAt (image, 25 - 7, 30), 0) << format;
        EXPECT_GT (alphaAt (image, 34 + 6, 30), 0) << format;
        EXPECT_EQ (alphaAt (image, 34 + 7, 30), 0) << format;
        EXPECT_NEAR (alphaAt (image, 27, 30), alphaAt (image, 32, 30), 1) << format;

        if (format == juce::Image::ARGB)
        {
            // Premultiplied white blurs into translucent white, not into a tint.
            const auto c = image.getPixelAt (22, 30);
            EXPECT_GT (c.getAlpha(), 0);
            // Reading a pixel divides the colour by its alpha again, so white can come back
            // slightly below 255. If alpha and colour were blurred differently, the value would
            // drop much further.
            EXPECT_GE (c.getRed(), 250);
            EXPECT_EQ (c.getRed(), c.getBlue());
        }
    }
}

TEST (ImageBlurTest, ZeroRadiusAndEmptyImagesAreLeftAlone)
{
    auto image = blankCanvas (10, 10);
    image.setPixelAt (5, 5, juce::Colours::white);
    ImageBlur::blur (image, 0);
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::white);
    EXPECT_EQ (alphaAt (image, 4, 5), 0);

    // A default image has no pixel data. The check in these two calls is that they return without
    // touching any.
    juce::Image nothing;
    ImageBlur::blur (nothing, 5);
    ImageBlur::blurPlane (nullptr, 10, 10, 1, 5);

    // A radius far wider than the image must stay inside its rows and columns.
    auto narrow = juce::Image (juce::Image::SingleChannel, 4, 2, true, juce::SoftwareImageType());
    narrow.setPixelAt (0, 0, juce::Colours::white);
    ImageBlur::blur (narrow, 30);
    // Less than 255 shows that the wide radius did spread the pixel and was not just ignored.
    EXPECT_LT (alphaAt (narrow, 0, 0), 255);
}
