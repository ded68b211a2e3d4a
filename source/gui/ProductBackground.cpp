#include "ProductBackground.h"

#include "BinaryResources.h"
#include "EditorPainting.h"
#include "PngRowReader.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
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

// Rows of the noise as the row reader gives them: red, green, blue, alpha bytes.
struct RawStrip
{
    juce::HeapBlock<juce::uint8> bytes;
    size_t rowBytes = 0;
};

bool readNoiseRows (PngRowReader& noise, RawStrip& strip, int rows)
{
    for (int y = 0; y < rows; ++y)
    {
        const auto* row = noise.readRow();

        if (row == nullptr)
            return false;

        std::memcpy (strip.bytes + (size_t) y * strip.rowBytes, row, strip.rowBytes);
    }

    return true;
}

// The framework's decoder and multiplyAllAlphas, pixel for pixel.
void convertNoiseRows (const RawStrip& raw, juce::Image& strip, int rows)
{
    const juce::Image::BitmapData data (strip, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < rows; ++y)
    {
        const auto* source = raw.bytes + (size_t) y * raw.rowBytes;
        auto* dest = data.getLinePointer (y);

        for (int x = 0; x < data.width; ++x, source += 4, dest += data.pixelStride)
        {
            auto& pixel = *reinterpret_cast<juce::PixelARGB*> (dest);
            pixel.setARGB (source[3], source[0], source[1], source[2]);
            pixel.premultiply();
            pixel.multiplyAlpha (sNoiseAlphaScale);
        }
    }
}

// All layers, a band of rows at a time, as the noise is read: every pixel receives the same
// layers in the same order as when each layer is drawn whole, and the noise is never whole.
// Reading the noise (mostly inflating it) takes about as long as composing, so a helper thread
// reads bands ahead, into a few strips of bytes that take turns, while this thread converts them
// to pixels and composes.
bool composeInStrips (juce::Image& image, PngRowReader& noise, const std::atomic<bool>& stop)
{
    constexpr int stripRows = 40;
    constexpr int numStrips = (ProductBackground::height + stripRows - 1) / stripRows;
    constexpr int stripsInTurn = 3;
    const auto rowsOfStrip = [] (int strip) { return juce::jmin (stripRows, ProductBackground::height - strip * stripRows); };

    std::array<RawStrip, stripsInTurn> strips;

    for (auto& strip : strips)
    {
        strip.rowBytes = (size_t) noise.getWidth() * 4;
        strip.bytes.malloc (strip.rowBytes * stripRows);
    }

    juce::Image pixels (juce::Image::ARGB, image.getWidth(), stripRows, false);

    std::mutex mutex;
    std::condition_variable changed;
    int stripsRead = 0, stripsConverted = 0;
    bool readFailed = false;

    std::thread reader ([&]
    {
        for (int strip = 0; strip < numStrips; ++strip)
        {
            {
                std::unique_lock<std::mutex> lock (mutex);
                changed.wait (lock, [&] { return strip - stripsConverted < stripsInTurn; });
            }

            const auto read = ! stop.load() && readNoiseRows (noise, strips[(size_t) (strip % stripsInTurn)], rowsOfStrip (strip));
            {
                const std::lock_guard<std::mutex> lock (mutex);
                readFailed = ! read;
                stripsRead += read ? 1 : 0;
            }
            changed.notify_all();

            if (! read)
                return;
        }
    });

    juce::Graphics g (image);
    auto composedAll = true;

    for (int strip = 0; strip < numStrips && composedAll; ++strip)
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait (lock, [&] { return stripsRead > strip || readFailed; });
            composedAll = stripsRead > strip;
        }

        if (! composedAll)
            break;

        const auto top = strip * stripRows;
        convertNoiseRows (strips[(size_t) (strip % stripsInTurn)], pixels, rowsOfStrip (strip));
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stripsConverted = strip + 1;
        }
        changed.notify_all();
        {
            const juce::Graphics::ScopedSaveState band (g);
            g.reduceClipRegion (0, top, image.getWidth(), rowsOfStrip (strip));

            fillLayer (g, sBaseGradient);
            g.drawImageAt (pixels, 0, top);

            for (const auto& glow : sGlows)
                fillLayer (g, glow);
        }
    }

    reader.join();
    return composedAll;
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

// The layers, unless `stop` is set while they are composed (then an invalid image).
juce::Image composeLayersUnless (const std::atomic<bool>& stop)
{
    PngRowReader noise (BinaryResources::backgroundDitherNoise_png, (size_t) BinaryResources::backgroundDitherNoise_pngSize);

    if (noise.isValid() && noise.getWidth() == ProductBackground::width && noise.getHeight() == ProductBackground::height)
    {
        juce::Image image (juce::Image::ARGB, ProductBackground::width, ProductBackground::height, true);

        if (composeInStrips (image, noise, stop))
            return image;

        if (stop.load())
            return {};
    }

    return composeWhole();
}

void stopWorkerAtExit();

// Holds the worker, its result and the finished background for the whole process. The framework
// deletes it when it shuts down (the last plug-in instance goes), which joins the worker before the
// library can be unloaded.
class BackgroundStore : private juce::DeletedAtShutdown
{
public:
    BackgroundStore() = default;

    ~BackgroundStore() override
    {
        stopWorker();
        clearSingletonInstance();
    }

    void prepareAhead()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (workerStarted || finished.isValid())
            return;

        workerStarted = true;
        static std::once_flag sStopAtExitRegistered;
        std::call_once (sStopAtExitRegistered, [] { std::atexit (stopWorkerAtExit); });
        worker = std::thread ([this]
        {
            auto composed = composeLayersUnless (stopRequested);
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
    // A worker still composing (a host that only scanned the plug-in) stops within a band.
    void stopWorker()
    {
        stopRequested = true;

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
            // Nothing asked for the background ahead; no worker starts after this, since the
            // finished image follows at once.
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
    std::atomic<bool> stopRequested { false };
    bool workerStarted = false;
    bool workerDone = false;
    juce::Image layers;
    juce::Image finished;

    JUCE_DECLARE_NON_COPYABLE (BackgroundStore)
};

JUCE_IMPLEMENT_SINGLETON (BackgroundStore)

// A process that never shuts the framework down (one that only processes audio) still joins the
// worker before the library's code and statics go away.
void stopWorkerAtExit()
{
    if (auto* store = BackgroundStore::getInstanceWithoutCreating())
        store->stopWorker();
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
    const std::atomic<bool> neverStop { false };
    return composeLayersUnless (neverStop);
}
