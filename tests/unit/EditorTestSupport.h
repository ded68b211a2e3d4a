#pragma once

#include <gtest/gtest.h>

#include "CommonPluginEditor.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "BinaryResources.h"
#include "ImageDifference.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace editortest
{
    inline juce::MouseEvent mouseEventFor (juce::Component& component, juce::Point<float> position,
                                           juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                           int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, position, now, clicks, false };
    }

    /** Goes through the framework's own release path of a press, without a window: the button
        must look held down and visible, as it would after a real press on screen. */
    inline void click (juce::Button& button)
    {
        ASSERT_TRUE (button.isVisible()) << button.getComponentID().toStdString();
        button.setState (juce::Button::buttonDown);
        auto& component = static_cast<juce::Component&> (button); // the button's own override is protected
        component.mouseUp (mouseEventFor (button, button.getLocalBounds().getCentre().toFloat()));
    }

    /** The component's pixels as the framework's software renderer paints them, children included. */
    inline juce::Image snapshot (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    /** A picture drawn fitted into a square image of the given size. */
    inline juce::Image render (const juce::Drawable& picture, int size = 64)
    {
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        picture.drawWithin (g, { 0.0f, 0.0f, (float) size, (float) size }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    }

    inline bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    return false;

        return true;
    }

    //==============================================================================
    // A row model of a background: a vertical gradient, a noise picture composited at a fraction
    // of its alpha, then glows. It is computed from the compositing rule itself, independently of
    // the framework's drawing, and gives the mean colour of one row over a band of columns.
    struct Glow
    {
        juce::uint32 rgb;
        float fromY, fromAlpha, toY, toAlpha; // alphas 0 to 255
    };

    struct RowModel
    {
        juce::Colour top, bottom;
        float gradientEndY;
        float noiseAlphaScale;
        std::vector<Glow> glows;
    };

    inline float rampAt (float y, float y0, float v0, float y1, float v1)
    {
        if (y <= y0) return v0;
        if (y >= y1) return v1;
        return v0 + (v1 - v0) * (y - y0) / (y1 - y0);
    }

    inline std::array<double, 3> modelRowMean (const RowModel& model, const juce::Image& noise, int row, int x0, int x1)
    {
        const auto y = (float) row + 0.5f;
        const auto t = rampAt (y, 0.0f, 0.0f, model.gradientEndY, 1.0f);
        const std::array<double, 3> base { model.top.getRed() + t * (model.bottom.getRed() - model.top.getRed()),
                                           model.top.getGreen() + t * (model.bottom.getGreen() - model.top.getGreen()),
                                           model.top.getBlue() + t * (model.bottom.getBlue() - model.top.getBlue()) };
        std::array<double, 3> sum { 0.0, 0.0, 0.0 };
        const juce::Image::BitmapData nd (noise, juce::Image::BitmapData::readOnly);

        for (int x = x0; x < x1; ++x)
        {
            // Premultiplied source over opaque destination.
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (nd.getPixelPointer (x, row));
            const double k = model.noiseAlphaScale;
            const double a = k * p->getAlpha() / 255.0;
            sum[0] += k * p->getRed() + base[0] * (1.0 - a);
            sum[1] += k * p->getGreen() + base[1] * (1.0 - a);
            sum[2] += k * p->getBlue() + base[2] * (1.0 - a);
        }

        for (auto& s : sum)
            s /= (double) (x1 - x0);

        for (const auto& glow : model.glows)
        {
            const double a = rampAt (y, glow.fromY, glow.fromAlpha, glow.toY, glow.toAlpha) / 255.0;
            const juce::Colour c (glow.rgb);
            sum[0] = c.getRed() * a + sum[0] * (1.0 - a);
            sum[1] = c.getGreen() * a + sum[1] * (1.0 - a);
            sum[2] = c.getBlue() * a + sum[2] * (1.0 - a);
        }

        return sum;
    }

    inline std::array<double, 3> imageRowMean (const juce::Image& image, int row, int x0, int x1)
    {
        std::array<double, 3> sum { 0.0, 0.0, 0.0 };
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        for (int x = x0; x < x1; ++x)
        {
            const auto c = data.getPixelColour (x, row);
            sum[0] += c.getRed();
            sum[1] += c.getGreen();
            sum[2] += c.getBlue();
        }

        for (auto& s : sum)
            s /= (double) (x1 - x0);

        return sum;
    }

    /** The largest deviation, over rows and channels, of an image's row means from the model. */
    inline double largestRowDeviation (const juce::Image& image, const RowModel& model, int x0, int x1,
                                       int* worstRow = nullptr)
    {
        const auto noise = juce::ImageFileFormat::loadFrom (BinaryResources::backgroundDitherNoise_png,
                                                            (size_t) BinaryResources::backgroundDitherNoise_pngSize)
                               .convertedToFormat (juce::Image::ARGB);
        double worst = 0.0;

        for (int row = 0; row < image.getHeight(); ++row)
        {
            const auto expected = modelRowMean (model, noise, row, x0, x1);
            const auto actual = imageRowMean (image, row, x0, x1);

            for (size_t c = 0; c < 3; ++c)
            {
                if (std::abs (expected[c] - actual[c]) > worst)
                {
                    worst = std::abs (expected[c] - actual[c]);

                    if (worstRow != nullptr)
                        *worstRow = row;
                }
            }
        }

        return worst;
    }
} // namespace editortest
