#pragma once

#include "presets/PresetLocations.h"
#include "presets/zdm/DirectoryModel.h"
#include "presets/zdm/DirectoryModelSync.h"
#include "presets/zdm/SelectionModel.h"

namespace qvl
{
namespace properties
{
extern const juce::Identifier currentPresetName;
extern const juce::Identifier requestSaveToPath;
extern const juce::Identifier requestLoadInitPreset;
} // namespace properties

extern const juce::String presetFileExtension;

// The preset file filter with the directory models of both preset folders, their
// synchronisation with the disk and the selection model of the preset tree.
class PresetModel : public juce::FileFilter
{
public:
    explicit PresetModel (const zdm::watch::FileWatcher::Options& watching = {});
    ~PresetModel() override;

    static juce::File getUserPresetDirectory();

    // A preset file: exactly the extension ".quorvel", letter case included.
    bool isFileSuitable (const juce::File& file) const override;
    // A folder with a preset file somewhere below it.
    bool isDirectorySuitable (const juce::File& folder) const override;

    zdm::DirectoryModel factoryModel;
    zdm::DirectoryModel userModel;
    zdm::DirectoryModelSync directoryModelSync;
    zdm::NameUpdateHandler nameUpdateHandler;
    zdm::PathUpdateHandler pathUpdateHandler;
    zdm::SelectionModel selectionModel;
};
} // namespace qvl
