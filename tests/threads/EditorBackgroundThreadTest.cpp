// The product background is composed on a worker thread from the moment a processor exists and
// handed to the first editor on the message thread. Run under ThreadSanitizer in CI, in a process
// of its own, so that the worker is still busy when the editors ask for the background.

#include "ImageDifference.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProductBackground.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

TEST (EditorBackgroundThreads, ProcessorsOnSeveralThreadsAndEditorsAtOnceShareOneBackground)
{
    // Hosts create processors on threads of their own, several at once.
    std::array<std::unique_ptr<BrimsoltAudioProcessor>, 4> processors;
    std::array<std::thread, 4> creators;

    for (size_t i = 0; i < creators.size(); ++i)
        creators[i] = std::thread ([&processors, i] { processors[i] = std::make_unique<BrimsoltAudioProcessor>(); });

    BrimsoltAudioProcessor processor;
    BrimsoltAudioProcessorEditor first (processor);

    for (auto& creator : creators)
        creator.join();

    BrimsoltAudioProcessorEditor second (*processors[0]);

    // One image for the whole process, not one per editor.
    EXPECT_EQ (first.backgroundImage.getPixelData(), second.backgroundImage.getPixelData());

    // Below the artwork the worker's layers are those composed here, pixel for pixel.
    const auto layers = ProductBackground::composeLayers();
    const juce::Rectangle<int> plainColumns (1400, 0, 300, ProductBackground::height);
    EXPECT_TRUE (editortest::differingPixels (first.backgroundImage, layers, 0, plainColumns).empty());
}
