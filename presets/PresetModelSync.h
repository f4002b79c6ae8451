#pragma once

#include "presets/PresetFiles.h"
#include "presets/zdm/SelectionModel.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvl
{
// Joins the preset tree to the processor's state: a selected preset file is loaded, and the
// tree's save and init requests write a preset file or reset every parameter. Message thread.
class PresetModelSync : public juce::ValueTree::Listener,
                        public zdm::SelectionModelListener
{
public:
    PresetModelSync (juce::ValueTree presetTree, exl::PluginProcessor* processor);
    ~PresetModelSync() override;

    void selectionChanged (juce::ValueTree node) override;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;

    const juce::File& getPendingSaveFile() const noexcept { return pendingSaveFile; }

    // How long a saved file waits for its node to appear: a file that shows up later there
    // is someone else's and must not load unasked.
    double pendingSaveLifetimeMs = 5000.0;

    // Seams for tests: how the failure box is shown, and how the bytes reach the disk.
    std::function<void (const juce::MessageBoxOptions&)> showMessageBox;
    PresetFiles::WriteFunction writeBytes = PresetFiles::writeAll;

    static juce::MessageBoxOptions makeSaveFailedBox (const juce::String& path);

private:
    void save (juce::ValueTree& node);
    void loadInit (juce::ValueTree& node);
    void matchPendingSave (juce::ValueTree& node);

    juce::ValueTree presetTree;
    exl::PluginProcessor* processor = nullptr;
    juce::File pendingSaveFile;
    double pendingSaveTime = 0.0;

    JUCE_DECLARE_NON_COPYABLE (PresetModelSync)
};
} // namespace qvl
