#pragma once

#include "presets/PresetLocations.h"
#include "presets/zdm/watch/FileWatcher.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace exl
{
class PluginProcessor;
} // namespace exl

namespace zdm
{
class SelectionModel;
} // namespace zdm

namespace qvl
{
class PresetModel;
class PresetModelSync;

// The preset model over the factory and user preset folders, its synchronisation with the
// processor, and the directory and selection models. Built by the editor's first request for
// the preset tree and owned by the processor from then on; it outlives every editor.
class PresetSystem
{
public:
    // The folders are listed on a thread of their own: the tree fills in once they are.
    PresetSystem (exl::PluginProcessor& processor, const PresetLocations& presetLocations,
                  const zdm::watch::FileWatcher::Options& watching = {});
    // Runs on the message thread: under its lock when called from another thread.
    ~PresetSystem();

    // The root of the preset tree: the factory folder's node, with the user folder's node last.
    juce::ValueTree getPresetTree() const;

    PresetModel& getPresetModel() noexcept { return *presetModel; }
    PresetModelSync& getPresetModelSync() noexcept { return *presetModelSync; }
    zdm::SelectionModel& getSelectionModel() noexcept;
    // The folders this system shows: the save dialog and the browser start in the user folder.
    const PresetLocations& getLocations() const noexcept { return locations; }

    // The body of the editor's preset-tree request: builds the system into `slot` on the first
    // call, then hands out the same tree. Message thread.
    static juce::ValueTree getPresetTree (std::unique_ptr<PresetSystem>& slot, exl::PluginProcessor& processor,
                                          const PresetLocations& presetLocations = PresetLocations::standard(),
                                          const zdm::watch::FileWatcher::Options& watching = {});

private:
    PresetLocations locations;
    std::unique_ptr<PresetModel> presetModel;
    std::unique_ptr<PresetModelSync> presetModelSync;

    JUCE_DECLARE_NON_COPYABLE (PresetSystem)
};
} // namespace qvl
