// Opening the editor: building it and painting it completely once, at 100 % and 200 %, against
// JUCE's generic editor of the same processor (its sliders) measured in the same run. Cold: the
// first editor in a process (JUCE and the processor already running), which also loads the
// typefaces and renders the machined panels;
// warm: opening it again, as a user toggling the window does.

#include "ember/plugin/EmberProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
/** Builds the editor the host asks for, paints all of it once into an image, then closes it. */
void openAndPaint (ember::EmberProcessor& processor, bool generic)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (generic ? new juce::GenericAudioProcessorEditor (processor)
                                                                : processor.createEditorIfNeeded());
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (frame);
    editor->paintEntireComponent (g, true);
    benchmark::DoNotOptimize (frame.getPixelAt (1, 1));
    if (! generic)
        processor.editorBeingDeleted (editor.get());
}

void EditorColdOpenAndFirstPaint (benchmark::State& state)
{
    for (auto _ : state)
    {
        // A host has JUCE running and the plug-in loaded long before the editor first opens:
        // starting and ending them is not timed. All of JUCE's caches go with them.
        state.PauseTiming();
        {
            juce::ScopedJuceInitialiser_GUI juce;
            ember::EmberProcessor processor;
            processor.getValueTreeState().state.setProperty ("uiScale", (double) state.range (0) / 100.0, nullptr);
            state.ResumeTiming();
            openAndPaint (processor, false);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK (EditorColdOpenAndFirstPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

void EditorOpenAndFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ember::EmberProcessor processor;
    processor.getValueTreeState().state.setProperty ("uiScale", (double) state.range (0) / 100.0, nullptr);
    openAndPaint (processor, false); // the process's first editor also loads the typefaces
    for (auto _ : state)
        openAndPaint (processor, false);
}
BENCHMARK (EditorOpenAndFirstPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);

void GenericEditorOpenAndFirstPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ember::EmberProcessor processor;
    for (auto _ : state)
        openAndPaint (processor, true);
}
BENCHMARK (GenericEditorOpenAndFirstPaint)->Unit (benchmark::kMillisecond);
} // namespace
