// The preset browser's cost: message-thread CPU of an editor idling with the browser open over
// 2,000 presets, and the longest message-loop turn while 2,000 new files arrive with it open.
// Then the preset library at scale, beside an open editor: thousands of files moved into the user
// folder at once, the editor opened over a large library, the browser opened over 20,000
// presets; each with the longest single message-loop turn, the time the host's window froze.
// Last, how long closing an instance holds the host while its preset folders are still being
// set up for watching.
// Needs an X display (scripts run it under xvfb-run).

#include "DisplaySupport.h"
#include "MessageThreadCpu.h"

#include "presets/PresetModel.h"
#include "presets/PresetSystem.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <vector>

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

    // A user folder of `count` presets named in the order they sort.
    void writeLibrary (int count) const
    {
        for (int p = 0; p < count; ++p)
            writePreset (locations.userFolder.getChildFile ("Preset " + juce::String (p).paddedLeft ('0', 5) + ".quorvel"));
    }

    juce::File root;
    juce::String previousHome;
    PresetLocations locations;
};

int countFiles (const juce::ValueTree& node)
{
    int n = 0;
    for (const auto& child : node)
        n += (int) child[zdm::properties::fileType] == zdm::otherNode ? 1 : countFiles (child);
    return n;
}

// Runs the message loop until the condition holds, timing every turn: the longest is the
// longest the host's window could not repaint or take input. On a busy machine a turn's wall
// time includes waiting for a core, so the message thread's own CPU time per turn is kept too.
struct LoopTurns
{
    template <typename Condition>
    bool runUntil (Condition&& condition, std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            turn();
        }
        return true;
    }

    void runFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end)
            turn();
    }

    void turn()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        longestMs = std::max (longestMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        longestCpuMs = std::max (longestCpuMs, 1000.0 * (threadCpuSeconds() - cpuStart));
    }

    double longestMs = 0.0;
    double longestCpuMs = 0.0;
};

// `count` presets written beside the user folder, to be moved in at once.
juce::File stagePresets (const Scene& scene, int count)
{
    const auto staging = scene.root.getChildFile ("staging");
    staging.createDirectory();
    for (int p = 0; p < count; ++p)
        Scene::writePreset (staging.getChildFile ("Moved " + juce::String (p).paddedLeft ('0', 5) + ".quorvel"));
    return staging;
}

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
    if (skipWithoutDisplay (state))
        return;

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
    if (skipWithoutDisplay (state))
        return;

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
struct Editor
{
    explicit Editor (QuorvelAudioProcessor& processor)
    {
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        editor.reset (dynamic_cast<QuorvelAudioProcessorEditor*> (processor.createEditor()));
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    ~Editor() { editor->removeFromDesktop(); }

    std::unique_ptr<QuorvelAudioProcessorEditor> editor;
};

// Files moved into the user folder one rename after another, as a file manager moves a
// selection, with the editor open and the browser open (its user folder shown open) or closed.
void movedInBesideEditor (benchmark::State& state, int count, bool browser)
{
    if (skipWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    for (auto _ : state)
    {
        Scene scene;
        const auto staging = stagePresets (scene, count);
        OpenBrowser open (scene, false);
        const auto userRoot = open.processor.getPresetSystemSlot()->getPresetModel().userModel.getRoot();
        zdm::DirectoryModel::setOpen (userRoot, true);
        if (browser)
            open.editor->getMainEditor()->getPresetSelector().openPresetBrowser();
        LoopTurns settle;
        settle.runFor (std::chrono::milliseconds (300));

        LoopTurns turns;
        const auto start = std::chrono::steady_clock::now();
        for (const auto& file : staging.findChildFiles (juce::File::findFiles, false))
            ::rename (file.getFullPathName().toRawUTF8(), scene.locations.userFolder.getChildFile (file.getFileName()).getFullPathName().toRawUTF8());
        const auto moved = std::chrono::steady_clock::now();
        const auto complete = turns.runUntil ([&] { return userRoot.getNumChildren() == count && countFiles (userRoot) == count; },
                                              std::chrono::seconds (120));
        const auto done = std::chrono::steady_clock::now();
        // A relayout still queued belongs to the burst too.
        turns.runFor (std::chrono::milliseconds (200));

        if (! complete)
            state.SkipWithError ("the tree missed files that were moved in");
        state.SetIterationTime (std::chrono::duration<double> (done - start).count());
        state.counters["longest_turn_ms"] = turns.longestMs;
        state.counters["longest_turn_cpu_ms"] = turns.longestCpuMs;
        state.counters["after_last_ms"] = std::chrono::duration<double, std::milli> (done - moved).count();
        state.counters["moving_ms"] = std::chrono::duration<double, std::milli> (moved - start).count();
    }
}

// The host creates the editor of a fresh instance over a user folder of `count` presets: the
// time the host waits for it, the longest loop turn until the tree holds every preset, and
// when it does.
void editorOpenOverLibrary (benchmark::State& state, int count)
{
    if (skipWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    scene.writeLibrary (count);

    for (auto _ : state)
    {
        QuorvelAudioProcessor processor;
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        Editor editor (processor);
        const auto opened = std::chrono::steady_clock::now();
        const auto openCpuMs = 1000.0 * (threadCpuSeconds() - cpuStart);

        auto& slot = processor.getPresetSystemSlot();
        LoopTurns turns;
        const auto complete = turns.runUntil ([&] {
            if (slot == nullptr)
                return false;
            const auto userRoot = slot->getPresetModel().userModel.getRoot();
            return userRoot.getNumChildren() == count && countFiles (userRoot) == count;
        },
                                              std::chrono::seconds (60));
        const auto filled = std::chrono::steady_clock::now();
        turns.runFor (std::chrono::milliseconds (200));

        if (! complete)
            state.SkipWithError ("the tree missed presets");
        const auto openMs = std::chrono::duration<double, std::milli> (opened - start).count();
        state.SetIterationTime (openMs / 1000.0);
        state.counters["open_ms"] = openMs;
        state.counters["open_cpu_ms"] = openCpuMs;
        state.counters["longest_turn_after_ms"] = turns.longestMs;
        state.counters["longest_turn_after_cpu_ms"] = turns.longestCpuMs;
        state.counters["filled_ms"] = std::chrono::duration<double, std::milli> (filled - start).count();
    }
}

// The host closes a fresh instance right after its editor first opened over a user folder of
// `count` presets in `folders` folders: the editor goes, then the processor, while the scanning
// thread still sets up the watch on every folder. Deleting the processor joins that thread;
// the figure is how long that holds the host's thread, median and longest over the rounds.
// For comparison, `setup_ms`: from the editor's creation until the user folder is watched, when
// the set-up is left to finish.
void closeDuringFirstWatch (benchmark::State& state, int count, int folders)
{
    if (skipWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    for (int f = 0; f < folders; ++f)
    {
        const auto folder = scene.locations.userFolder.getChildFile ("Folder " + juce::String (f).paddedLeft ('0', 4));
        folder.createDirectory();
        for (int p = f; p < count; p += folders)
            Scene::writePreset (folder.getChildFile ("Preset " + juce::String (p).paddedLeft ('0', 5) + ".quorvel"));
    }

    const auto median = [] (std::vector<double> values) {
        std::sort (values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };

    std::vector<double> closeMs;
    for (auto _ : state)
    {
        auto processor = std::make_unique<QuorvelAudioProcessor>();
        {
            Editor editor (*processor);
        }
        const auto start = std::chrono::steady_clock::now();
        processor.reset();
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        closeMs.push_back (ms);
        state.SetIterationTime (ms / 1000.0);
        // What the watcher posted before it stopped comes round and finds the system gone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    std::vector<double> setupMs;
    for (int round = 0; round < 3; ++round)
    {
        QuorvelAudioProcessor processor;
        const auto start = std::chrono::steady_clock::now();
        Editor editor (processor);
        auto& model = processor.getPresetSystemSlot()->getPresetModel();
        LoopTurns turns;
        if (! turns.runUntil ([&] { return model.directoryModelSync.isWatching (model.userModel); }, std::chrono::seconds (60)))
            return state.SkipWithError ("the user folder was never watched");
        setupMs.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    state.counters["ms"] = median (closeMs);
    state.counters["close_median_ms"] = median (closeMs);
    state.counters["close_max_ms"] = *std::max_element (closeMs.begin(), closeMs.end());
    state.counters["setup_ms"] = median (setupMs);
}

// The browser opened over 20,000 presets that the tree already holds, their folder shown open.
void browserOpenOverLibrary (benchmark::State& state, int count)
{
    if (skipWithoutDisplay (state))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    Scene scene;
    scene.writeLibrary (count);

    for (auto _ : state)
    {
        OpenBrowser open (scene, false);
        const auto userRoot = open.processor.getPresetSystemSlot()->getPresetModel().userModel.getRoot();
        LoopTurns settle;
        if (! settle.runUntil ([&] { return userRoot.getNumChildren() == count && countFiles (userRoot) == count; }, std::chrono::seconds (60)))
            return state.SkipWithError ("the tree missed presets");
        zdm::DirectoryModel::setOpen (userRoot, true);
        settle.runFor (std::chrono::milliseconds (200));

        // The click that opens the browser is a turn of the loop of its own.
        LoopTurns turns;
        const auto start = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuSeconds();
        open.editor->getMainEditor()->getPresetSelector().openPresetBrowser();
        const auto opened = std::chrono::steady_clock::now();
        turns.longestMs = std::chrono::duration<double, std::milli> (opened - start).count();
        turns.longestCpuMs = 1000.0 * (threadCpuSeconds() - cpuStart);
        turns.runFor (std::chrono::milliseconds (500));

        const auto openMs = std::chrono::duration<double, std::milli> (opened - start).count();
        state.SetIterationTime (openMs / 1000.0);
        state.counters["longest_turn_ms"] = turns.longestMs;
        state.counters["longest_turn_cpu_ms"] = turns.longestCpuMs;
        state.counters["open_ms"] = openMs;
    }
}
} // namespace

void registerPresetBrowserBenchmarks()
{
    benchmark::RegisterBenchmark ("presets/browser_open_idle_2000_presets", idleWithBrowser)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("presets/browser_open_burst_of_2000_files", [] (benchmark::State& s) { burstBesideEditor (s, true); })->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("presets/browser_closed_burst_of_2000_files", [] (benchmark::State& s) { burstBesideEditor (s, false); })->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);

    for (const auto count : { 2000, 10000, 20000 })
        for (const auto browser : { true, false })
            benchmark::RegisterBenchmark (("presets/scale/moved_in_" + std::to_string (count) + (browser ? "_browser_open" : "_browser_closed")).c_str(),
                                          [count, browser] (benchmark::State& s) { movedInBesideEditor (s, count, browser); })
                ->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);

    for (const auto count : { 0, 2000, 10000 })
        benchmark::RegisterBenchmark (("presets/scale/editor_open_over_" + std::to_string (count)).c_str(),
                                      [count] (benchmark::State& s) { editorOpenOverLibrary (s, count); })
            ->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("presets/scale/close_during_first_watch_20000_in_2000_folders",
                                  [] (benchmark::State& s) { closeDuringFirstWatch (s, 20000, 2000); })
        ->UseManualTime()->Iterations (9)->Unit (benchmark::kMillisecond);

    benchmark::RegisterBenchmark ("presets/scale/browser_open_over_20000", [] (benchmark::State& s) { browserOpenOverLibrary (s, 20000); })
        ->UseManualTime()->Iterations (2)->Unit (benchmark::kMillisecond);
}
} // namespace qvl::bench
