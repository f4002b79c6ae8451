/*
 * Defines the preset property identifiers, the preset extension and the standard preset folders,
 * and implements the filter that decides which files and folders the preset tree takes in.
 */
#include "presets/PresetModel.h"

#include "presets/zdm/DirectoryScan.h"

namespace qvl
{
namespace properties
{
const juce::Identifier currentPresetName ("current_preset_name");
const juce::Identifier requestSaveToPath ("request_save_to_path");
const juce::Identifier requestLoadInitPreset ("request_load_init_preset");
} // namespace properties

const juce::String presetFileExtension (".quorvel");

PresetLocations PresetLocations::standard()
{
    return { juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getChildFile ("ZuvoAudio/Quorvel/Presets"),
             PresetModel::getUserPresetDirectory() };
}

PresetModel::PresetModel (const zdm::watch::FileWatcher::Options& watching)
    : juce::FileFilter ("Quorvel presets"),
      directoryModelSync (watching)
{
}

PresetModel::~PresetModel() = default;

juce::File PresetModel::getUserPresetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("ZuvoAudio/Quorvel/User Presets");
}

bool PresetModel::isFileSuitable (const juce::File& file) const
{
    // Compares the last extension only: Lead.quorvel.bak gives .bak and is rejected, and so is
    // Lead.QUORVEL.
    return file.getFileExtension() == presetFileExtension;
}

bool PresetModel::isDirectorySuitable (const juce::File& folder) const
{
    // The scan receives this object itself as its filter, so the extension rule above is the one
    // applied below the folder.
    return zdm::DirectoryScan::containsAnyKept (folder, *this);
}
} // namespace qvl
