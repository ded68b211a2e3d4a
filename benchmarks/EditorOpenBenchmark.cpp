// Cost of opening the editor: everything the constructor does (sliders and their attachments,
// buttons, dialogs, pictures and the 2130 x 1200 background), then closing it again. A host
// pays this each time the user opens the plug-in's window.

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
