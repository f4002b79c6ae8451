// One paint of each control kind into an image, in the real editor's component tree: the
// knobs, the label, the voice-count dots, the buttons and the rings, the per-voice ring with
// all sixteen voices. Needs an X display (scripts run it under xvfb-run).

#include "DisplaySupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "processor/QuorvelAudioProcessor.h"
#include "QuorvelResources.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/MacroSlider.h"
#include "ui/controls/ModulatedParameterSlider.h"
#include "ui/controls/ModulationSlider.h"
#include "ui/controls/ParameterSetterButton.h"
#include "ui/controls/ToggleButton.h"
#include "ui/controls/VoiceCountSlider.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>

namespace qvl::bench
{
namespace
{
using Make = std::function<std::unique_ptr<juce::Component> (QuorvelAudioProcessorEditor&)>;

// A group's knob and ring painted together, as they lie on screen.
struct Pair : juce::Component
{
    // The group is built from the parsed identifier, and addToParent puts its knob and ring into
    // this component so one paint covers both.
    Pair (QuorvelAudioProcessorEditor& editor, const char* id) : group (editor, parseParameterId (id))
    {
        group.addToParent (*this);
    }
    void resized() override { group.setBounds (getLocalBounds()); }
    ModulatedParameterSlider group;
};

// Each case builds its own GUI, processor and editor, measures only the paint of one control into
// an offscreen image, and tears everything down before returning.
void runPaint (benchmark::State& state, const Make& make, juce::Rectangle<int> size)
{
    if (skipWithoutDisplay (state))
        return;

    // Xlib's default error handler exits the process; this handler ignores errors, so window
    // requests a bare X server refuses do not end the benchmark.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    // Declared before the inner scope so that JUCE shuts down only after the editor and processor
    // inside it are gone.
    juce::ScopedJuceInitialiser_GUI gui;
    {
        QuorvelAudioProcessor processor;
        // Sixteen voices, and every ring with something to draw.
        processor.getParameter (identifiers::voiceCount)->setValueNotifyingHost (1.0f);
        processor.getParameter (juce::Identifier ("FilterCutoff0_Effect_VectorSpace1X"))->setValueNotifyingHost (0.8f);
        processor.getParameter (juce::Identifier ("Frequency_Lfo1_Macro1"))->setValueNotifyingHost (0.8f);
        std::unique_ptr<QuorvelAudioProcessorEditor> editor (dynamic_cast<QuorvelAudioProcessorEditor*> (processor.createEditor()));
        // Runs the message loop for 50 ms so asynchronous updates from the parameter changes reach
        // the editor before painting starts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        auto control = make (*editor);
        // Adding the control to the main editor places it in the real component tree, so it paints
        // with the editor's look and feel and parent state.
        editor->getMainEditor()->addAndMakeVisible (*control);
        control->setBounds (size.withPosition (300, 300));
        // The image matches the control's size and starts cleared; it is reused by every
        // iteration.
        juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);

        double seconds = 0.0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            {
                // The Graphics object is scoped inside the timed region, so its teardown counts
                // toward the paint.
                juce::Graphics g (image);
                control->paintEntireComponent (g, false);
            }
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        // Mean microseconds per paint; jmax guards against zero iterations. For example, 2000
        // paints taking 0.1 s in all give 1.0e6 × 0.1 / 2000 = 50 µs.
        state.counters["us_per_paint"] = 1.0e6 * seconds / (double) juce::jmax<benchmark::IterationCount> (1, state.iterations());
        // The control is destroyed while the editor it was built from still exists; the editor and
        // then the processor go at the end of this scope.
        control.reset();
    }
}

void add (const char* name, Make make, juce::Rectangle<int> size)
{
    // The "controls/" prefix is what the summary in BenchMain looks for; every case runs exactly
    // 2000 iterations timed by hand.
    benchmark::RegisterBenchmark ((std::string ("controls/") + name).c_str(),
                                  [make, size] (benchmark::State& s) { runPaint (s, make, size); })
        ->UseManualTime()
        ->Iterations (2000)
        ->Unit (benchmark::kMicrosecond);
}
} // namespace

void registerControlBenchmarks()
{
    // Each case gives a factory taking the editor and the width and height in pixels at which the
    // control is painted.
    add ("macro_knob", [] (auto& e) { return std::make_unique<MacroSlider> (e, juce::Identifier ("Macro_1"), MonoModulatorId::Macro1); }, { 75, 66 });
    add ("effect_knob", [] (auto& e) { return std::make_unique<OtherDspSlider> (e, juce::Identifier ("FilterCutoff0_Effect")); }, { 60, 60 });
    add ("target_knob", [] (auto& e) { return std::make_unique<TerminalSlider> (e, juce::Identifier ("Frequency_Lfo1")); }, { 30, 30 });
    add ("amount_knob", [] (auto& e) { return std::make_unique<ModulationSlider> (e, juce::Identifier ("Frequency_Lfo1_Macro1")); }, { 35, 30 });
    add ("slider_label", [] (auto& e) { return std::make_unique<SliderLabel> (e, juce::Identifier ("Frequency_Lfo1")); }, { 158, 30 });
    add ("voice_count", [] (auto& e) { return std::make_unique<VoiceCountSlider> (e); }, { 158, 25 });
    add ("bypass", [] (auto& e) { return std::make_unique<BypassBytton> (e, identifiers::bypass); }, { 70, 25 });
    add ("toggle", [] (auto& e) { return std::make_unique<ToggleButton> (e, juce::Identifier ("Enable_Lfo1")); }, { 30, 25 });
    add ("drop_down", [] (auto& e) { return std::make_unique<DropDownButton> (e, juce::Identifier ("ProcessorType1")); }, { 150, 30 });
    add ("parameter_setter", [] (auto& e) { return std::make_unique<ParameterSetterButton> (e, juce::Identifier ("DistortionType0_Effect"), 2, QuorvelResources::distortion_soft_clip_svg); }, { 40, 25 });
    add ("icon_button", [] (auto&) { return std::make_unique<IconButton> (QuorvelResources::save_svg); }, { 25, 25 });
    add ("mono_ring_and_knob", [] (auto& e) { return std::make_unique<Pair> (e, "Frequency_Lfo1"); }, { 40, 40 });
    // This ring shows every voice because runPaint sets the voice count to the top of its range
    // before the editor is created.
    add ("poly_ring_16_voices_and_knob", [] (auto& e) { return std::make_unique<Pair> (e, "FilterCutoff0_Effect"); }, { 74, 74 });
}
} // namespace qvl::bench
