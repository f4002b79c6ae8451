/*
 * Listens to the preset tree on the message thread: a selected file node is read within the state
 * size limit and loaded into the processor, a save request writes the processor's state with
 * PresetFiles::writeSafely, and an init request resets each listed parameter to its default. A
 * saved file is remembered for a limited time, and when a node with its path turns up, that node
 * is put forward for selection.
 */
#include "presets/PresetModelSync.h"

#include "presets/PresetModel.h"
#include "processor/StateDocument.h"
#include "ui/toolkit/AlertBox.h"

namespace qvl
{
PresetModelSync::PresetModelSync (juce::ValueTree tree, exl::PluginProcessor* p)
    : presetTree (tree), processor (p)
{
    showMessageBox = [] (const juce::MessageBoxOptions& options) { exl::showAlertBoxAsync (options); };

    presetTree.addListener (this);
    zdm::SelectionModelListener::setValueTree (presetTree);
}

PresetModelSync::~PresetModelSync()
{
    presetTree.removeListener (this);
    pendingSaveFile = juce::File();
    presetTree = juce::ValueTree();
}

juce::MessageBoxOptions PresetModelSync::makeSaveFailedBox (const juce::String& path)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Failed to save preset.")
        .withMessage ("Failed to save preset to path " + path)
        .withButton ("OK");
}

void PresetModelSync::selectionChanged (juce::ValueTree node)
{
    // Only a selected node that is not a folder goes on.
    if ((int) node[zdm::properties::fileType] == zdm::folderNode || ! (bool) node[zdm::properties::isSelected])
        return;

    const auto path = node[zdm::properties::path].toString();
    // juce::File expects an absolute path, so anything else is ignored.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return;

    const juce::File file (path);
    juce::MemoryBlock block;
    if (! PresetFiles::readRegularFile (file, block, (size_t) exl::StateDocument::maximumSizeInBytes))
        return;

    // The name follows only a document that set something.
    int applied = 0;
    if (processor->loadStateDocument (block.getData(), (int) block.getSize(), &applied) && applied > 0)
        presetTree.setProperty (properties::currentPresetName, file.getFileNameWithoutExtension(), nullptr);
}

void PresetModelSync::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // The hasProperty checks matter because removing a request property also fires this callback;
    // without them the removal in save or loadInit would start a second save or reset.
    if (property == properties::requestSaveToPath && node.hasProperty (properties::requestSaveToPath))
        save (node);
    else if (property == properties::requestLoadInitPreset && node.hasProperty (properties::requestLoadInitPreset))
        loadInit (node);
    else if (property == zdm::properties::path)
        matchPendingSave (node);
}

void PresetModelSync::save (juce::ValueTree& node)
{
    const auto path = node[properties::requestSaveToPath].toString();

    // An empty path saves nothing and shows no box; a relative one fails and shows the box.
    if (path.isNotEmpty())
    {
        bool saved = false;
        juce::File file;
        if (juce::File::isAbsolutePath (path))
        {
            file = juce::File (path);
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            saved = PresetFiles::writeSafely (file, state, writeBytes);
        }

        if (saved)
        {
            presetTree.setProperty (properties::currentPresetName, file.getFileNameWithoutExtension(), nullptr);
            pendingSaveFile = file;
            pendingSaveTime = juce::Time::getMillisecondCounterHiRes();
        }
        else if (showMessageBox)
        {
            showMessageBox (makeSaveFailedBox (path));
        }
    }

    // The request goes on every outcome, so setting the same path again is a change the listener
    // hears.
    node.removeProperty (properties::requestSaveToPath, nullptr);
}

void PresetModelSync::loadInit (juce::ValueTree& node)
{
    for (const auto& identifier : processor->getParameterIds())
    {
        if (auto* parameter = processor->getParameter (identifier))
        {
            const auto value = parameter->getDefaultValue();
            // The gesture brackets both calls, so the host sees each reset as one edit.
            parameter->beginChangeGesture();
            parameter->setValue (value);
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
        }
    }

    presetTree.setProperty (properties::currentPresetName, "init", nullptr);
    node.removeProperty (properties::requestLoadInitPreset, nullptr);
}

void PresetModelSync::matchPendingSave (juce::ValueTree& node)
{
    if (pendingSaveFile == juce::File())
        return;

    // A file that shows up much later is not the one just saved: it must not load unasked.
    if (juce::Time::getMillisecondCounterHiRes() - pendingSaveTime > pendingSaveLifetimeMs)
    {
        pendingSaveFile = juce::File();
        return;
    }

    const auto path = node[zdm::properties::path].toString();
    if (! juce::File::isAbsolutePath (path) || juce::File (path) != pendingSaveFile || ! pendingSaveFile.existsAsFile())
        return;

    // Cleared before the selection request, so a later path change for the same file does not
    // select it again.
    pendingSaveFile = juce::File();
    zdm::requestSelection (node);
}
} // namespace qvl
