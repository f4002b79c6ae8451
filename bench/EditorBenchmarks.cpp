// The editor's cost: message-thread CPU per second of an idle editor in a shown window, and
// the block times of a processor whose blocks run on their own thread with an editor open
// beside closed. Needs an X display (scripts run it under xvfb-run).

#include "DisplaySupport.h"
#include "BenchSupport.h"
#include "MessageThreadCpu.h"

#include "processor/QuorvelAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace qvl::bench
{
namespace
{
// JUCE's GUI for one benchmark: started and shut down inside it, never by static destructors.
struct Gui
{
    Gui()
    {
        // A bare X server answers some of JUCE's window requests with errors that Xlib's
        // default handler would turn into an exit.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    juce::ScopedJuceInitialiser_GUI juce;
};

struct ShownEditor
{
    explicit ShownEditor (QuorvelAudioProcessor& processor) : editor (processor.createEditor())
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    ~ShownEditor() { editor->removeFromDesktop(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// JUCE's dispatch loop polls every millisecond when it has nothing to do; the same loop without
// an editor is the baseline the editor's own cost is read against.
void runIdleEditor (benchmark::State& state, bool withEditor)
{
    if (skipWithoutDisplay (state))
        return;

    Gui gui;
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    std::unique_ptr<ShownEditor> shown;
    if (withEditor)
        shown = std::make_unique<ShownEditor> (processor);

    measureMessageThreadCpu (state);
}

void runBlocksBesideEditor (benchmark::State& state, bool editorOpen)
{
    if (skipWithoutDisplay (state))
        return;

    Gui gui;
    constexpr double rate = 48000.0;
    constexpr int block = 128;
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (rate, block);
    std::unique_ptr<ShownEditor> shown;
    if (editorOpen)
        shown = std::make_unique<ShownEditor> (processor);

    std::vector<double> blockSeconds;
    double messageCpu = 0.0;
    for (auto _ : state)
    {
        // Two seconds of audio, paced as a host paces it, while this thread runs the editor.
        std::atomic<bool> done { false };
        std::vector<double> times;
        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            const auto period = std::chrono::duration<double> (block / rate);
            auto next = std::chrono::steady_clock::now();
            for (int n = 0; n < (int) (2.0 * rate) / block; ++n)
            {
                for (int ch = 0; ch < 2; ++ch)
                    buffer.copyFrom (ch, 0, noiseAt (n, ch, block), block);
                const auto start = std::chrono::steady_clock::now();
                processor.processBlock (buffer, midi);
                times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (next);
            }
            done = true;
        });

        const auto cpuStart = threadCpuSeconds();
        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        audio.join();
        messageCpu += threadCpuSeconds() - cpuStart;

        double total = 0.0;
        for (auto t : times)
            total += t;
        state.SetIterationTime (total);
        blockSeconds.insert (blockSeconds.end(), times.begin(), times.end());
    }

    std::sort (blockSeconds.begin(), blockSeconds.end());
    const auto at = [&] (double fraction) { return blockSeconds.empty() ? 0.0 : blockSeconds[(size_t) (fraction * (double) (blockSeconds.size() - 1))]; };
    state.counters["p50_us"] = 1.0e6 * at (0.5);
    state.counters["p99_us"] = 1.0e6 * at (0.99);
    state.counters["msg_cpu_ms_per_s"] = 1000.0 * messageCpu / (2.0 * (double) state.iterations());
}
} // namespace

void registerEditorBenchmarks()
{
    benchmark::RegisterBenchmark ("editor/idle", [] (benchmark::State& s) { runIdleEditor (s, true); })
        ->UseManualTime()
        ->Iterations (3)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/idle_baseline", [] (benchmark::State& s) { runIdleEditor (s, false); })
        ->UseManualTime()
        ->Iterations (3)
        ->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editor/blocks_closed", [] (benchmark::State& s) { runBlocksBesideEditor (s, false); })
        ->UseManualTime()
        ->Iterations (2)
        ->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("editor/blocks_open", [] (benchmark::State& s) { runBlocksBesideEditor (s, true); })
        ->UseManualTime()
        ->Iterations (2)
        ->Unit (benchmark::kMicrosecond);
}
} // namespace qvl::bench
