#include "ProductBackground.h"

#include "BinaryResources.h"
#include "EditorPainting.h"
#include "PngRowReader.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
struct Layer
{
    juce::uint32 top;
    float topY;
    juce::uint32 bottom;
    float bottomY;
};

constexpr Layer sBaseGradient { 0xffffbab8, 0.0f, 0xffe17e7e, 1200.0f };
constexpr float sNoiseAlphaScale = 0.02f;
constexpr Layer sGlows[] { { 0x00fe4c46, 888.0f, 0x4cfe4c46, 1200.0f },
                           { 0x19ffffff, 0.0f, 0x00ffffff, 780.0f },
                           { 0x19ffffff, 0.0f, 0x00ffffff, 168.0f } };

// Every layer covers the whole image.
void fillLayer (juce::Graphics& g, const Layer& layer)
{
    EditorPainting::fillVerticalGradient (g, juce::Colour (layer.top), layer.topY, juce::Colour (layer.bottom), layer.bottomY,
                                          { ProductBackground::width, ProductBackground::height });
}

// The framework's decoder and multiplyAllAlphas, pixel for pixel, for the next rows of the noise.
bool readNoiseRows (PngRowReader& noise, juce::Image& strip, int rows)
{
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < rows; ++y)
    {
        const auto* source = noise.readRow();

        if (source == nullptr)
            return false;

        auto* dest = data.getLinePointer (y);

        for (int x = 0; x < noise.getWidth(); ++x, source += 4, dest += data.pixelStride)
        {
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (dest);
            pixel.setARGB (source[3], source[0], source[1], source[2]);
            pixel.premultiply();
            pixel.multiplyAlpha (sNoiseAlphaScale);
        }
    }

    return true;
}

// All layers, a band of rows at a time, as the noise is decoded: every pixel receives the same
// layers in the same order as when each layer is drawn whole, and the noise is never whole.
bool composeInStrips (juce::Image& image, PngRowReader& noise)
{
    constexpr int stripRows = 40;
    juce::Image strip (juce::Image::ARGB, image.getWidth(), stripRows, false);
    juce::Graphics g (image);

    for (int top = 0; top < image.getHeight(); top += stripRows)
    {
        const auto rows = juce::jmin (stripRows, image.getHeight() - top);

        if (! readNoiseRows (noise, strip, rows))
            return false;

        const juce::Graphics::ScopedSaveState band (g);
        g.reduceClipRegion (0, top, image.getWidth(), rows);

        fillLayer (g, sBaseGradient);
        g.drawImageAt (strip, 0, top);

        for (const auto& glow : sGlows)
            fillLayer (g, glow);
    }

    return true;
}

// The same layers with the noise from the framework's decoder, for a noise picture that the
// row reader does not read; one that does not decode at all is left out.
juce::Image composeWhole()
{
    juce::Image image (juce::Image::ARGB, ProductBackground::width, ProductBackground::height, true);
    juce::Graphics g (image);

    fillLayer (g, sBaseGradient);

    if (const auto noise = EditorPainting::ditherNoise (sNoiseAlphaScale); noise.isValid() && ! g.isClipEmpty())
        g.drawImageAt (noise, 0, 0);

    for (const auto& glow : sGlows)
        fillLayer (g, glow);

    return image;
}

void joinWorkerAtExit();

// Holds the worker, its result and the finished background for the whole process. The framework
// deletes it when it shuts down (the last plug-in instance goes), which joins the worker before the
// library can be unloaded.
class BackgroundStore : private juce::DeletedAtShutdown
{
public:
    BackgroundStore() = default;

    ~BackgroundStore() override
    {
        joinWorker();
        clearSingletonInstance();
    }

    void prepareAhead()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (workerStarted || finished.isValid())
            return;

        workerStarted = true;
        std::atexit (joinWorkerAtExit);
        worker = std::thread ([this]
        {
            auto composed = ProductBackground::composeLayers();
            {
                const std::lock_guard<std::mutex> resultLock (mutex);
                layers = std::move (composed);
                workerDone = true;
            }
            done.notify_all();
        });
    }

    juce::Image get (const std::function<void (juce::Graphics&)>& drawArtwork)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (finished.isValid())
                return finished;
        }

        auto image = takeLayers();
        {
            juce::Graphics g (image);
            drawArtwork (g);
        }

        const std::lock_guard<std::mutex> lock (mutex);
        finished = image;
        return finished;
    }

    // Only the framework's shutdown and the end of the process call this, never two at once.
    void joinWorker()
    {
        if (worker.joinable())
            worker.join();
    }

    JUCE_DECLARE_SINGLETON (BackgroundStore, false)

private:
    juce::Image takeLayers()
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! workerStarted)
        {
            // Nothing asked for the background ahead (an editor without a processor of ours);
            // the worker never starts after this, since the finished image follows at once.
            workerStarted = true;
            lock.unlock();
            return ProductBackground::composeLayers();
        }

        done.wait (lock, [this] { return workerDone; });
        return std::exchange (layers, juce::Image());
    }

    std::mutex mutex;
    std::condition_variable done;
    std::thread worker;
    bool workerStarted = false;
    bool workerDone = false;
    juce::Image layers;
    juce::Image finished;

    JUCE_DECLARE_NON_COPYABLE (BackgroundStore)
};

JUCE_IMPLEMENT_SINGLETON (BackgroundStore)

// A process that never shuts the framework down (one that only processes audio) still joins the
// worker before the library's code and statics go away.
void joinWorkerAtExit()
{
    if (auto* store = BackgroundStore::getInstanceWithoutCreating())
        store->joinWorker();
}
} // namespace

//==============================================================================
void ProductBackground::prepareAhead()
{
    BackgroundStore::getInstance()->prepareAhead();
}

juce::Image ProductBackground::get (const std::function<void (juce::Graphics&)>& drawArtwork)
{
    return BackgroundStore::getInstance()->get (drawArtwork);
}

juce::Image ProductBackground::composeLayers()
{
    PngRowReader noise (BinaryResources::backgroundDitherNoise_png, (size_t) BinaryResources::backgroundDitherNoise_pngSize);

    if (noise.isValid() && noise.getWidth() == width && noise.getHeight() == height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);

        if (composeInStrips (image, noise))
            return image;
    }

    return composeWhole();
}
