// Cost of opening the editor: everything the constructor does (sliders and their attachments,
// buttons, dialogs, pictures and the 2130 x 1200 background), then closing it again. A host
// pays this each time the user opens the plug-in's window; the first time in a process it also
// pays for what is prepared once per process, which BM_EditorFirstOpen measures.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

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
// The largest single step of opening: the product background, rendered once per editor.
void BM_EditorProductBackground (benchmark::State& state)
{
    BrimsoltAudioProcessor processor;
    BrimsoltAudioProcessorEditor editor (processor);

    for (auto _ : state)
    {
        editor.preRenderStaticBackground();
        benchmark::DoNotOptimize (editor.backgroundImage.getPixelData());
    }
}
} // namespace

BENCHMARK (BM_EditorProductBackground)->Unit (benchmark::kMillisecond);

#ifdef BRIMSOLT_FIRST_EDITOR_OPEN
namespace
{
// The first open in a process, each in a fresh process (BrimsoltFirstEditorOpen), which reports
// the time that opening took; closing the editor again is the counter close_ms. Under Xvfb start
// the server with -noreset: otherwise it resets whenever its last client leaves, and each fresh
// process waits for that (some 40 ms) when it connects.
void BM_EditorFirstOpen (benchmark::State& state)
{
    for (auto _ : state)
    {
        juce::ChildProcess child;

        if (! child.start (BRIMSOLT_FIRST_EDITOR_OPEN, juce::ChildProcess::wantStdOut))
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

        const auto figures = juce::StringArray::fromTokens (output.trim(), false);
        state.SetIterationTime (figures[0].getDoubleValue() / 1000.0);
        state.counters["close_ms"] = figures[1].getDoubleValue();
    }
}
} // namespace

BENCHMARK (BM_EditorFirstOpen)->UseManualTime()->Iterations (1)->Repetitions (9)->Unit (benchmark::kMillisecond);
#endif
