// Cost of opening the editor: everything the constructor does (sliders and their attachments,
// buttons, dialogs, pictures and the 2130 x 1200 background), then closing it again. A host
// pays this each time the user opens the plug-in's window; the first time in a process it also
// pays for what is prepared once per process, which BM_EditorFirstOpen measures.

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "ProductBackground.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void BM_EditorOpenAndClose (benchmark::State& state)
{
    BrimsoltAudioProcessor processor;

    for (auto _ : state)
    {
        auto editor = std::make_unique<BrimsoltAudioProcessorEditor> (processor);
        benchmark::DoNotOptimize (editor->backgroundImage.getPixelData());
        editor.reset();
    }
}
} // namespace

BENCHMARK (BM_EditorOpenAndClose)->Unit (benchmark::kMillisecond);

namespace
{
// The largest single step of a first open: the product background's layers below the artwork
// (gradient, noise, glows), which a worker composes once per process while the host has not yet
// opened the editor.
void BM_EditorProductBackground (benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto layers = ProductBackground::composeLayers();
        benchmark::DoNotOptimize (layers.getPixelData());
    }
}
} // namespace

BENCHMARK (BM_EditorProductBackground)->Unit (benchmark::kMillisecond);

#ifdef BRIMSOLT_FIRST_EDITOR_OPEN
namespace
{
// The first open in a process, each in a fresh process (BrimsoltFirstEditorOpen), which reports
// the time it took. The argument is how long the processor exists before its editor opens:
// 0 ms is the worst case, a host that opens the window at once; hosts usually take far longer
// (loading the state, preparing to play).
void BM_EditorFirstOpen (benchmark::State& state)
{
    const juce::StringArray command { BRIMSOLT_FIRST_EDITOR_OPEN, juce::String (state.range (0)) };

    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (command, juce::ChildProcess::wantStdOut))
        {
            state.SkipWithError ("cannot start BrimsoltFirstEditorOpen");
            return;
        }

        const auto output = child.readAllProcessOutput();

        if (! child.waitForProcessToFinish (10000) || child.getExitCode() != 0 || output.trim().isEmpty())
        {
            state.SkipWithError ("BrimsoltFirstEditorOpen failed");
            return;
        }

        state.SetIterationTime (output.getDoubleValue() / 1000.0);
    }
}
} // namespace

BENCHMARK (BM_EditorFirstOpen)->Arg (0)->Arg (50)->Arg (300)->UseManualTime()->Iterations (6)->Unit (benchmark::kMillisecond);
#endif
