#include "presets/PresetSystem.h"

#include "presets/PresetModel.h"
#include "presets/PresetModelSync.h"

namespace qvl
{
PresetSystem::PresetSystem (exl::PluginProcessor& processor, const PresetLocations& presetLocations,
                            const zdm::watch::FileWatcher::Options& watching)
    : locations (presetLocations),
      presetModel (std::make_unique<PresetModel> (watching))
{
    auto& model = *presetModel;

    // The roots are made here; their folders are listed on the scanning thread and fill in
    // when ready, so that a large library never holds up the editor that asked for the tree.
    model.factoryModel.addUpdateHandler (&model.nameUpdateHandler);
    model.factoryModel.addUpdateHandler (&model.pathUpdateHandler);
    // A missing factory folder is not made: its root node stays, with nothing to watch.
    model.factoryModel.setRootDirectory (locations.factoryFolder, nullptr);
    model.directoryModelSync.watchAndScan (model.factoryModel, model);

    if (! locations.userFolder.isDirectory())
        locations.userFolder.createDirectory();
    model.userModel.addUpdateHandler (&model.nameUpdateHandler);
    model.userModel.addUpdateHandler (&model.pathUpdateHandler);
    model.userModel.setRootDirectory (locations.userFolder, nullptr);
    model.directoryModelSync.watchAndScan (model.userModel, model);

    auto root = model.factoryModel.getRoot();
    root.appendChild (model.userModel.getRoot(), nullptr);

    model.selectionModel.setValueTree (root);
    model.selectionModel.addSelectionHandler ("single", model.selectionModel.getSingleSelectionHandler());

    root.setProperty (zdm::properties::selectionMode, "single", nullptr);
    root.setProperty (properties::currentPresetName, "init", nullptr);
    // The root is always an open folder, also when the factory folder is missing: otherwise
    // no view would show the user presets below it.
    root.setProperty (zdm::properties::fileType, zdm::folderNode, nullptr);
    zdm::DirectoryModel::setOpen (root, true);
    root.setProperty (zdm::properties::isSelected, true, nullptr);

    presetModelSync = std::make_unique<PresetModelSync> (root, &processor);
}

PresetSystem::~PresetSystem()
{
    const auto destroy = [this] {
        presetModelSync.reset();
        presetModel.reset();
    };

    // Hosts may delete the processor on a thread of their own while the message thread runs:
    // the trees, timers and queued events belong to the message thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        destroy();
        return;
    }

    const juce::MessageManagerLock lock;
    destroy();
}

juce::ValueTree PresetSystem::getPresetTree() const
{
    return presetModel->factoryModel.getRoot();
}

zdm::SelectionModel& PresetSystem::getSelectionModel() noexcept
{
    return presetModel->selectionModel;
}

juce::ValueTree PresetSystem::getPresetTree (std::unique_ptr<PresetSystem>& slot, exl::PluginProcessor& processor,
                                             const PresetLocations& presetLocations, const zdm::watch::FileWatcher::Options& watching)
{
    if (slot == nullptr)
        slot = std::make_unique<PresetSystem> (processor, presetLocations, watching);
    return slot->getPresetTree();
}
} // namespace qvl
