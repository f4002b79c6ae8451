// The preset browser's cost: message-thread CPU of an editor idling with the browser open over
// 2,000 presets, and the longest message-loop turn while 2,000 new files arrive with it open.
// Needs an X display (scripts run it under xvfb-run).

#include "MessageThreadCpu.h"

#include "presets/PresetModel.h"
#include "presets/PresetSystem.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace qvl::bench
{
namespace
{
// A temporary home (the editor's settings and user presets) with a factory folder beside it.
struct Scene
{
    Scene()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-home-XXXXXX").string();
        root = juce::File (juce::String (::mkdtemp (pattern.data())));
        if (const auto* home = std::getenv ("HOME"))
            previousHome = home;
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        locations = { root.getChildFile ("factory"), PresetModel::getUserPresetDirectory() };
        locations.userFolder.createDirectory();
    }

    ~Scene()
    {
        setenv ("HOME", previousHome.toRawUTF8(), 1);
        root.deleteRecursively();
    }

    static void writePreset (const juce::File& file)
    {
        std::ofstream (file.getFullPathName().toStdString()) << "<state><param id=\"Mix\" val=\"0.5\"/></state>";
    }

    juce::File root;
    juce::String previousHome;
    PresetLocations locations;
};

struct OpenBrowser
{
    explicit OpenBrowser (Scene& scene, bool browser = true)
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        PresetSystem::getPresetTree (processor.getPresetSystemSlot(), processor, scene.locations);
        editor.reset (dynamic_cast<QuorvelAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
        if (browser)
            editor->getMainEditor()->getPresetSelector().openPresetBrowser();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }

    ~OpenBrowser() { editor->removeFromDesktop(); }

    QuorvelAudioProcessor processor;
    std::unique_ptr<QuorvelAudioProcessorEditor> editor;
};

void idleWithBrowser (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return state.SkipWithError ("no X display");

    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    for (int f = 0; f < 50; ++f)
    {
        const auto sub = scene.locations.factoryFolder.getChildFile ("Folder " + juce::String (f));
        sub.createDirectory();
        for (int p = 0; p < 40; ++p)
            Scene::writePreset (sub.getChildFile ("Preset " + juce::String (p) + ".quorvel"));
    }
    OpenBrowser open (scene);

    measureMessageThreadCpu (state);
}

void burstBesideEditor (benchmark::State& state, bool browser)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return state.SkipWithError ("no X display");

    const juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
    {
        Scene scene;
        OpenBrowser open (scene, browser);
        const auto userRoot = open.processor.getPresetSystemSlot()->getPresetModel().userModel.getRoot();

        const auto start = std::chrono::steady_clock::now();
        for (int p = 0; p < 2000; ++p)
            Scene::writePreset (scene.locations.userFolder.getChildFile ("Burst " + juce::String (p) + ".quorvel"));

        // The longest single turn of the message loop is the longest the editor froze.
        double longest = 0.0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (userRoot.getNumChildren() < 2000 && std::chrono::steady_clock::now() < deadline)
        {
            const auto turn = std::chrono::steady_clock::now();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            longest = std::max (longest, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - turn).count());
        }
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        if (userRoot.getNumChildren() != 2000)
            state.SkipWithError ("the tree missed files of the burst");
        state.SetIterationTime (seconds);
        state.counters["longest_stall_ms"] = longest;
        state.counters["ms"] = seconds * 1000.0;
    }
}
} // namespace

void registerPresetBrowserBenchmarks()
{
    benchmark::RegisterBenchmark ("presets/browser_open_idle_2000_presets", idleWithBrowser)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("presets/browser_open_burst_of_2000_files", [] (benchmark::State& s) { burstBesideEditor (s, true); })->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("presets/browser_closed_burst_of_2000_files", [] (benchmark::State& s) { burstBesideEditor (s, false); })->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
}
} // namespace qvl::bench
