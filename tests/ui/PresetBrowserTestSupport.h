/*
 * Fixtures shared by the preset browser tests. ScopedHome points HOME at a temporary folder.
 * writePreset writes a preset file that sets only the Mix parameter. findNamed searches a
 * ValueTree by name. PresetEditor builds a processor, gives it a preset tree over a temporary
 * factory folder and the user folder, and opens its editor in a window. PresetEditor's members are
 * declared so that HOME and the settings file are in place before the processor is made and after
 * it is gone.
 */
#pragma once

#include "EditorTestSupport.h"
#include "presets/PresetModel.h"
#include "presets/PresetSystem.h"

#include <cstdlib>

namespace quorvel::test
{
// HOME points into a fresh folder for one test, so the user preset folder is a temporary one.
struct ScopedHome
{
    ScopedHome()
    {
        // previous is filled only when HOME was set.
        if (const auto* old = std::getenv ("HOME"))
            previous = old;
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String previous;
    // createTempFile only picks a name that does not yet exist; the constructor makes it a
    // directory.
    juce::File folder = juce::File::createTempFile ("quorvel-home");
};

inline void writePreset (const juce::File& file, const char* mix)
{
    // Parent folders are created, so nested paths such as "Pack/sub/p2.quorvel" can be written in
    // one call.
    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state>\r\n  <param id=\"Mix\" val=\"") + mix
                          + "\"/>\r\n</state>\r\n");
}

// Searches depth first, testing the node before its children. It returns the first match, or an
// invalid tree when there is none.
inline juce::ValueTree findNamed (const juce::ValueTree& node, const juce::String& name)
{
    if (node[zdm::properties::name].toString() == name)
        return node;
    for (const auto& child : node)
        if (auto found = findNamed (child, name); found.isValid())
            return found;
    return {};
}

// A processor whose preset system reads a temporary factory folder (Bass/one, Bass/two, lead)
// and the user folder under a temporary HOME, with its editor open in a window.
struct PresetEditor
{
    explicit PresetEditor (bool withFactory = true, const zdm::watch::FileWatcher::Options& watching = {})
    {
        if (withFactory)
        {
            writePreset (factory.getChildFile ("Bass/one.quorvel"), "0.25");
            writePreset (factory.getChildFile ("Bass/two.quorvel"), "0.5");
            writePreset (factory.getChildFile ("lead.quorvel"), "0.75");
        }
        // The preset tree covers the factory folder first and then the user folder under the
        // temporary HOME.
        tree = qvl::PresetSystem::getPresetTree (processor.getPresetSystemSlot(), processor,
                                                 { factory, qvl::PresetModel::getUserPresetDirectory() }, watching);
        // The folders are listed beside the message loop; the tests start from a full tree.
        pumpUntil ([this] { return ! processor.getPresetSystemSlot()->getPresetModel().directoryModelSync.isScanning(); });
        editor = openEditor (processor);
        frame = std::make_unique<HostFrame> (*editor);
        window = std::make_unique<TestWindow> (*frame);
        waitForRefresh();
    }

    // The window, frame and editor go first, then the factory folder. The processor, settings and
    // HOME members are destroyed after this body, in reverse declaration order.
    ~PresetEditor()
    {
        window.reset();
        frame.reset();
        editor.reset();
        factory.deleteRecursively();
    }

    qvl::QuorvelEditor& main() { return *editor->getMainEditor(); }
    juce::String presetName() const { return tree[qvl::properties::currentPresetName].toString(); }
    // Returns −1 when the processor lists no parameters.
    float mix() { return processor.getParameters()[0] != nullptr ? mixParameter()->getValue() : -1.0f; }

    // Matches by paramID "Mix" among the processor's parameters that carry an ID.
    juce::AudioProcessorParameter* mixParameter()
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "Mix")
                return parameter;
        return nullptr;
    }

    // Declared before the processor, so HOME and the settings file are in place when it is built.
    ScopedHome home;
    ScopedSettingsFile settings;
    juce::File factory = juce::File::createTempFile ("quorvel-factory");
    QuorvelAudioProcessor processor;
    juce::ValueTree tree;
    std::unique_ptr<QuorvelAudioProcessorEditor> editor;
    std::unique_ptr<HostFrame> frame;
    std::unique_ptr<TestWindow> window;
};
} // namespace quorvel::test
