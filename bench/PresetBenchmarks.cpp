// The preset tree's first scan and how fast it follows a burst of new files on disk.

#include "presets/PresetModel.h"
#include "presets/PresetSystem.h"
#include "processor/QuorvelAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qvl::bench
{
namespace
{
// Each Folder is a new directory under the system temp folder; mkdtemp fills in the XXXXXX of the
// pattern in place.
struct Folder
{
    Folder()
    {
        auto pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        root = juce::File (juce::String (::mkdtemp (pattern.data())));
    }
    // Everything written beneath the root is deleted with it.
    ~Folder() { root.deleteRecursively(); }
    juce::File root;
};

void writePreset (const juce::File& file)
{
    // Each preset is the same small state document; the temporary stream writes it out and closes
    // at the end of the statement.
    std::ofstream (file.getFullPathName().toStdString()) << "<state><param id=\"Mix\" val=\"0.5\"/></state>";
}

// A child counts as one file when its fileType property equals otherNode; any other child is
// searched recursively.
int countFiles (const juce::ValueTree& node)
{
    int n = 0;
    for (const auto& child : node)
        n += (int) child[zdm::properties::fileType] == zdm::otherNode ? 1 : countFiles (child);
    return n;
}

void firstScan (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Folder folder;
    const PresetLocations locations { folder.root.getChildFile ("factory"), folder.root.getChildFile ("user") };
    // 50 folders of 40 presets each make the 2000 files that the loops below wait for.
    for (int f = 0; f < 50; ++f)
    {
        const auto sub = locations.factoryFolder.getChildFile ("Folder " + juce::String (f));
        sub.createDirectory();
        for (int p = 0; p < 40; ++p)
            writePreset (sub.getChildFile ("Preset " + juce::String (p) + ".quorvel"));
    }

    // A single processor serves every iteration; each iteration builds a new PresetSystem over the
    // same folders.
    QuorvelAudioProcessor processor;
    for (auto _ : state)
    {
        // Until the tree holds every preset: the listing may run beside the message loop.
        const auto start = std::chrono::steady_clock::now();
        auto system = std::make_unique<PresetSystem> (processor, locations);
        const auto built = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::seconds (20);
        // Pumps the message loop 1 ms at a time until the tree holds all 2000 files, or 20 s have
        // passed since start.
        while (countFiles (system->getPresetTree()) != 2000 && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        // On a timeout the iteration is marked as an error, but its time is still recorded.
        if (countFiles (system->getPresetTree()) != 2000)
            state.SkipWithError ("the scan missed presets");
        state.counters["ms"] = seconds * 1000.0;
        // Separates the constructor's own time from the fill that completes later in the message
        // loop.
        state.counters["construction_ms"] = std::chrono::duration<double, std::milli> (built - start).count();
    }
}

void burst (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    QuorvelAudioProcessor processor;
    for (auto _ : state)
    {
        // A fresh empty folder each iteration, so every burst starts from an empty user tree.
        Folder folder;
        const PresetLocations locations { folder.root.getChildFile ("factory"), folder.root.getChildFile ("user") };
        PresetSystem system (processor, locations);
        const auto userRoot = system.getPresetModel().userModel.getRoot();

        const auto start = std::chrono::steady_clock::now();
        // The clock starts before the writes, so ms includes writing the files and
        // after_last_write_ms covers only the lag after the last one.
        for (int p = 0; p < 2000; ++p)
            writePreset (locations.userFolder.getChildFile ("Burst " + juce::String (p) + ".quorvel"));
        const auto written = std::chrono::steady_clock::now();
        const auto deadline = written + std::chrono::seconds (20);
        // The files are written straight into the user folder, so the user root's direct children
        // are enough to count them.
        while (userRoot.getNumChildren() < 2000 && std::chrono::steady_clock::now() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto done = std::chrono::steady_clock::now();

        if (userRoot.getNumChildren() != 2000)
            state.SkipWithError ("the tree missed files of the burst");
        const auto seconds = std::chrono::duration<double> (done - start).count();
        state.SetIterationTime (seconds);
        state.counters["ms"] = seconds * 1000.0;
        state.counters["after_last_write_ms"] = std::chrono::duration<double, std::milli> (done - written).count();
    }
}
} // namespace

void registerPresetBenchmarks()
{
    // The iteration counts are fixed, and the reported times are the ones each iteration passes to
    // SetIterationTime.
    benchmark::RegisterBenchmark ("presets/first_scan_2000_presets_in_50_folders", firstScan)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("presets/burst_of_2000_new_files", burst)->UseManualTime()->Iterations (3)->Unit (benchmark::kMillisecond);
}
} // namespace qvl::bench
