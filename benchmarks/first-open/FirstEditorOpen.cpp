// One first open of the editor in a fresh process, as a host does it: the framework is set up,
// a processor is created, and its editor is created and closed again. Prints the milliseconds
// that opening and closing took. BM_EditorFirstOpen runs it once per measurement.

#include "PluginProcessor.h"

#include <chrono>
#include <cstdio>
#include <memory>

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BrimsoltAudioProcessor processor;

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor.reset();
    const auto end = std::chrono::steady_clock::now();

    std::printf ("%.3f\n", std::chrono::duration<double, std::milli> (end - start).count());
    return 0;
}
