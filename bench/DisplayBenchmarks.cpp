// One paint of each kind of vector-space display (the grid with the layout positions, and the
// glowing polygon of the voices) at the largest size the main editor gives them, 16 voices
// moving. Needs an X display, as the editor benchmarks do.

#include "DisplaySupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "tests/common/EditorFrames.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/editor/models/UiIdentifiers.h"
#include "ui/controls/VectorSpaceVisualizer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{
void paintDisplay (benchmark::State& state, bool layoutView)
{
    if (qvl::bench::skipWithoutDisplay (state))
        return;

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

// Frames of the main editor as a window paints them: voices move (or stand still), every view
// looks once, and the regions they asked for are painted into a picture kept from frame to frame.
// Deterministic, so that builds compare by their figures (microseconds per frame) where the
// editor cases only compare in interleaved runs.
namespace
{
using quorvel::test::EditorFrameData;
using quorvel::test::RepaintRecorder;

// One frame, out of line so that an instruction count can be limited to it
// (valgrind --toggle-collect='*frameOfViews*').
[[gnu::noinline]] void frameOfViews (const std::function<void()>& frame)
{
    frame();
}

void paintFrames (benchmark::State& state, int voices, int movingSpaces, bool inARow = false, bool wholeAndDirect = false,
                  bool starterPlaying = false, bool monoMoving = false)
{
    if (qvl::bench::skipWithoutDisplay (state))
        return;

    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    juce::ScopedJuceInitialiser_GUI gui;
    QuorvelAudioProcessor processor;
    if (! starterPlaying)
        processor.getParameter (qvl::identifiers::voiceCount)->setValueNotifyingHost (qvl::voiceCountRange.convertTo0to1 ((float) voices));
    processor.prepareToPlay (48000.0, 128);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& realData = dynamic_cast<QuorvelAudioProcessorEditor&> (*editor);
    // The older cases paint the editor with both areas collapsed, as their recorded figures did;
    // the LFO case needs the traces and rings shown.
    if (monoMoving)
        for (const auto& expanded : { qvl::ui::lfoEditorExpanded, qvl::ui::transformEditorExpanded })
            realData.getUiModel().setProperty (expanded, true, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    EditorFrameData data (realData);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // The starter preset as it plays: 16 ms of a 440 Hz sine between frames (not counted in a
    // frame), and the positions the processor publishes.
    const auto play = [&]
    {
        for (int block = 0; block < 6; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += juce::MathConstants<double>::twoPi * 440.0 / 48000.0)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, (float) (0.5 * std::sin (phase)));
            processor.processBlock (buffer, midi);
        }
    };
    data.ownMono = monoMoving;
    const auto place = [&, movingSpaces, inARow, monoMoving] (int frame)
    {
        if (starterPlaying)
        {
            float values[qvl::numPolyModulators][qvl::maxVoices] {}, baseValues[qvl::numPolyModulators][qvl::maxVoices] {};
            for (int k = 0; k < qvl::numPolyModulators; ++k)
            {
                processor.getValues (values, k);
                processor.getBaseValues (baseValues, k);
                for (int i = 0; i < 16; ++i)
                {
                    data.moved[(size_t) k][(size_t) i] = values[k][i];
                    data.base[(size_t) k][(size_t) i] = baseValues[k][i];
                }
            }
            return;
        }
        // All six LFOs running, as in the starter preset: every trace and the rings they move.
        if (monoMoving)
            for (int k = 0; k < qvl::numMonoModulators; ++k)
                data.mono.setProperty (qvl::MonoModulatorsModel::propertyFor (k),
                                       k >= 4 ? (double) std::sin (0.05f * (float) frame * (float) (k - 2) + (float) k) : 0.0, nullptr);
        for (int v = 0; v < 3; ++v)
            for (int i = 0; i < 16; ++i)
            {
                // About 3 px a frame at the editor's size, as an LFO a few seconds long moves them.
                const auto t = v < movingSpaces ? (float) frame : 0.0f;
                const auto angle = juce::MathConstants<float>::twoPi * (float) i / 16.0f * (float) (v + 1) + 0.02f * t;
                const auto radius = 0.5f + 0.2f * std::sin (0.03f * t + (float) i);
                data.moved[(size_t) (2 * v)][(size_t) i] = radius * std::cos (angle);
                data.moved[(size_t) (2 * v + 1)][(size_t) i] = radius * std::sin (angle);
                // The starter's way: voices side by side, nearly level, rising and falling together.
                if (inARow)
                {
                    data.moved[(size_t) (2 * v)][(size_t) i] = -0.8f + 0.2f * (float) i;
                    data.moved[(size_t) (2 * v + 1)][(size_t) i] = 0.6f * std::sin (0.03f * t) + 0.002f * (float) (i * i);
                }
                data.base[(size_t) (2 * v)][(size_t) i] = 0.8f * std::cos (juce::MathConstants<float>::twoPi * (float) i / 16.0f);
                data.base[(size_t) (2 * v + 1)][(size_t) i] = 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 16.0f);
            }
    };
    if (starterPlaying)
        play();
    place (0);

    juce::Component root;
    root.setLookAndFeel (&editor->getLookAndFeel());
    auto* recorder = new RepaintRecorder (root);
    root.setCachedComponentImage (recorder);
    auto main = std::make_unique<qvl::QuorvelEditor> (data);
    root.addAndMakeVisible (*main);
    main->setBounds (realData.getMainEditor()->getLocalBounds());
    root.setSize (main->getWidth(), main->getHeight());
    root.setVisible (true);
    juce::Image shown (juce::Image::ARGB, root.getWidth(), root.getHeight(), true);
    const auto paint = [&]
    {
        auto region = recorder->dirty;
        recorder->dirty.clear();
        if (region.isEmpty())
            return;
        for (auto r : region)
            shown.clear (r);
        juce::LowLevelGraphicsSoftwareRenderer context (shown, {}, region);
        juce::Graphics g (context);
        root.paintEntireComponent (g, true);
    };
    std::vector<qvl::VectorSpaceVisualizer*> views;
    for (auto& pair : main->vectorSpaceVisualizers)
        for (auto* view : { &pair->layoutVisualizer, &pair->voicesVisualizer })
            views.push_back (view);
    // The floor the partial frames are measured against: every view repainted whole each frame
    // and the voices drawn straight into the window over what lies beneath them.
    if (wholeAndDirect)
        for (auto* view : views)
        {
            view->setPartialRepaints (false);
            view->setKeptPictures (false);
        }
    for (int i = 0; i < 4; ++i)
    {
        for (auto* view : views)
            view->look();
        recorder->dirty.add (root.getLocalBounds());
        paint();
    }

    int frame = 0;
    double pixels = 0.0;
    const std::function<void()> step = [&]
    {
        place (++frame);
        for (auto* view : views)
            view->look();
        for (auto r : recorder->dirty)
            pixels += (double) r.getWidth() * r.getHeight();
        paint();
    };
    for (auto _ : state)
    {
        if (starterPlaying)
        {
            state.PauseTiming();
            play();
            state.ResumeTiming();
        }
        frameOfViews (step);
    }
    state.counters["px_per_frame"] = pixels / (double) juce::jmax (1, frame);
    main.reset();
    root.setLookAndFeel (nullptr);
}
} // namespace

// A fixed number of frames in each case: the voices' places follow the frame's number, so
// that instruction counts of two builds compare frame for frame.
BENCHMARK_CAPTURE (paintFrames, still_4_voices, 4, 0)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_4_voices_1_space, 4, 1)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_8_voices_in_a_row_2_spaces, 8, 2, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_16_voices_3_spaces, 16, 3)->Unit (benchmark::kMicrosecond)->Iterations (120);
// The starter preset as it plays (4 voices, LFO 1 moving vector spaces 1 and 2).
BENCHMARK_CAPTURE (paintFrames, starter_playing, 0, 0, false, false, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
// The floor: each view repainted whole and drawn directly, every frame.
BENCHMARK_CAPTURE (paintFrames, starter_playing_whole_direct, 0, 0, false, true, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_4_voices_1_space_whole_direct, 4, 1, false, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_8_voices_in_a_row_2_spaces_whole_direct, 8, 2, true, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
BENCHMARK_CAPTURE (paintFrames, moving_16_voices_3_spaces_whole_direct, 16, 3, false, true)->Unit (benchmark::kMicrosecond)->Iterations (120);
BENCHMARK_CAPTURE (paintFrames, lfos_moving_4_voices_1_space, 4, 1, false, false, false, true)->Unit (benchmark::kMicrosecond)->Iterations (240);
