#pragma once

#include "PresetTestSupport.h"

#include "presets/PresetModel.h"
#include "presets/PresetModelSync.h"
#include "presets/PresetSystem.h"
#include "processor/QuorvelAudioProcessor.h"

#include <gtest/gtest.h>

namespace quorvel::test
{
// A processor with its preset system over temporary preset folders.
struct PresetSystemFixture : ::testing::Test
{
    // The folders are listed on the scanning thread: waits until the tree holds what they hold.
    void build (const zdm::watch::FileWatcher::Options& watching = {})
    {
        buildWithoutWaiting (watching);
        EXPECT_TRUE (pumpUntil ([this] { return ! model().directoryModelSync.isScanning(); }, liveDeadline));
    }

    void buildWithoutWaiting (const zdm::watch::FileWatcher::Options& watching = {})
    {
        tree = qvl::PresetSystem::getPresetTree (processor->getPresetSystemSlot(), *processor, folders.locations, watching);
    }

    qvl::PresetSystem& system() { return *processor->getPresetSystemSlot(); }
    qvl::PresetModel& model() { return system().getPresetModel(); }
    qvl::PresetModelSync& sync() { return system().getPresetModelSync(); }

    juce::File user (const juce::String& name) const { return folders.locations.userFolder.getChildFile (name); }
    juce::File factory (const juce::String& name) const { return folders.locations.factoryFolder.getChildFile (name); }

    juce::ValueTree userNode (const juce::String& name) { return model().userModel.findNode (user (name), false); }

    std::string state()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block.toString().toStdString();
    }

    juce::String presetName() const { return tree[qvl::properties::currentPresetName].toString(); }

    TempPresetFolders folders;
    std::unique_ptr<QuorvelAudioProcessor> processor = std::make_unique<QuorvelAudioProcessor>();
    juce::ValueTree tree;
};

// A preset document that sets the mix to the given text.
inline std::string mixPreset (const char* value)
{
    return std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state>\r\n  <param id=\"Mix\" val=\"") + value
           + "\"/>\r\n</state>\r\n";
}
} // namespace quorvel::test
