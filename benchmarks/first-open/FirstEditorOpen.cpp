// One first open of the editor in a fresh process, as a host does it: the framework is set up,
// a processor is created, and its editor is created and closed again. Prints the milliseconds
// that opening took, then those that closing took. BM_EditorFirstOpen runs it once per measurement.

#include "PluginProcessor.h"

#include <chrono>
#include <cstdio>
#include <memory>

int main()
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BrimsoltAudioProcessor processor;

    using Clock = std::chrono::steady_clock;
    const auto milliseconds = [] (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };

    const auto start = Clock::now();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto opened = Clock::now();
    editor.reset();
    const auto closed = Clock::now();

    std::printf ("%.3f %.3f\n", milliseconds (opened - start), milliseconds (closed - opened));
    return 0;
}
