// One paint of each kind of vector-space display (the grid with the layout positions, and the
// glowing polygon of the voices) at the largest size the main editor gives them, 16 voices
// moving. Needs an X display, as the editor benchmarks do.

#include "processor/ProcessorIdentifiers.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <memory>

namespace
{
void paintDisplay (benchmark::State& state, bool layoutView)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        state.SkipWithError ("no X display");
        return;
    }

    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    juce::ScopedJuceInitialiser_GUI gui;
    QuorvelAudioProcessor processor;
    processor.getParameter (qvl::identifiers::voiceCount)->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* main = dynamic_cast<QuorvelAudioProcessorEditor&> (*editor).getMainEditor();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    auto& pair = *main->vectorSpaceVisualizers[2];
    juce::Component& view = layoutView ? (juce::Component&) pair.layoutVisualizer : (juce::Component&) pair.voicesVisualizer;
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
    state.counters["size_px"] = view.getWidth();
}
} // namespace

BENCHMARK_CAPTURE (paintDisplay, layout_view, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (paintDisplay, voices_view, false)->Unit (benchmark::kMicrosecond);
