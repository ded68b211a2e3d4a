#include "ProductBackground.h"

#include "EditorPainting.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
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
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);

        // Every layer covers the whole image.
        const auto fillLayer = [&g, area = image.getBounds()] (juce::uint32 top, float topY, juce::uint32 bottom, float bottomY)
        {
            EditorPainting::fillVerticalGradient (g, juce::Colour (top), topY, juce::Colour (bottom), bottomY, area);
        };

        fillLayer (0xffffbab8, 0.0f, 0xffe17e7e, 1200.0f);

        if (const auto noise = EditorPainting::ditherNoise (0.02f); noise.isValid() && ! g.isClipEmpty())
            g.drawImageAt (noise, 0, 0);

        fillLayer (0x00fe4c46, 888.0f, 0x4cfe4c46, 1200.0f);
        fillLayer (0x19ffffff, 0.0f, 0x00ffffff, 780.0f);
        fillLayer (0x19ffffff, 0.0f, 0x00ffffff, 168.0f);
    }

    return image;
}
