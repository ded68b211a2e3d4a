#include "EditorPainting.h"

#include "BinaryResources.h"
#include "PiecewisePng.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace EditorPainting
{
std::unique_ptr<juce::Drawable> pictureFrom (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    return juce::Drawable::createFromImageData (data, (size_t) size);
}

void fillVerticalGradient (juce::Graphics& g, juce::Colour top, float topY, juce::Colour bottom, float bottomY,
                           juce::Rectangle<int> area)
{
    // Beyond an end whose colour is fully transparent the fill blends nothing into a pixel, so
    // those rows are left out (a row of margin keeps the end's own row in). A glow that
    // covers a third of the image then costs a third of a full fill.
    if (top.isTransparent())
        area = area.withTop (juce::jmax (area.getY(), (int) std::floor (topY) - 1));

    if (bottom.isTransparent())
        area = area.withBottom (juce::jmin (area.getBottom(), (int) std::ceil (bottomY) + 1));

    g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
    g.fillRect (area);
}

namespace
{
    // Message thread only, like every editor.
    std::vector<std::pair<float, juce::Image>> sDecodedNoise;

    struct NoiseDecode
    {
        DitherNoiseAhead* owner;
        float alphaScale;
        PiecewisePng::Decoding decoding;
    };

    std::unique_ptr<NoiseDecode> sNoiseDecodeAhead;

    const juce::Image* findDecodedNoise (float alphaScale)
    {
        for (const auto& [scale, image] : sDecodedNoise)
            if (std::abs (scale - alphaScale) < 1.0e-6f)
                return &image;

        return nullptr;
    }

    const char* noiseData() { return BinaryResources::backgroundDitherNoise_png; }
    size_t noiseSize() { return (size_t) BinaryResources::backgroundDitherNoise_pngSize; }

    // Whether the decode ahead saw every row, for its owner.
    juce::Image finishNoiseDecode (float alphaScale, bool& everyRowDelivered)
    {
        juce::Image noise;

        if (sNoiseDecodeAhead != nullptr && std::abs (sNoiseDecodeAhead->alphaScale - alphaScale) < 1.0e-6f)
        {
            noise = sNoiseDecodeAhead->decoding.finish();
            everyRowDelivered = noise.isValid();
            sNoiseDecodeAhead.reset();
        }
        else
        {
            noise = PiecewisePng::decode (noiseData(), noiseSize(), alphaScale);
        }

        if (! noise.isValid())
        {
            noise = juce::ImageFileFormat::loadFrom (noiseData(), noiseSize());

            if (noise.isValid())
                noise.multiplyAllAlphas (alphaScale);
        }

        return noise;
    }
} // namespace

juce::Image ditherNoise (float alphaScale)
{
    if (const auto* decoded = findDecodedNoise (alphaScale))
        return *decoded;

    bool everyRowDelivered = false;
    auto* owner = sNoiseDecodeAhead != nullptr ? sNoiseDecodeAhead->owner : nullptr;
    sDecodedNoise.emplace_back (alphaScale, finishNoiseDecode (alphaScale, everyRowDelivered));

    if (owner != nullptr && everyRowDelivered)
        owner->everyRowDelivered = true;

    return sDecodedNoise.back().second;
}

DitherNoiseAhead::DitherNoiseAhead (float alphaScale, PiecewisePng::Decoding::RowObserver onRowDecoded)
{
    if (sNoiseDecodeAhead != nullptr || findDecodedNoise (alphaScale) != nullptr)
        return;

    sNoiseDecodeAhead.reset (new NoiseDecode { this, alphaScale, { noiseData(), noiseSize(), alphaScale, std::move (onRowDecoded) } });
}

DitherNoiseAhead::~DitherNoiseAhead()
{
    // A decode that nobody took is dropped; its helpers end here.
    if (sNoiseDecodeAhead != nullptr && sNoiseDecodeAhead->owner == this)
        sNoiseDecodeAhead.reset();
}
} // namespace EditorPainting
