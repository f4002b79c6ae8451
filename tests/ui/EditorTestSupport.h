/*
 * Helpers shared by the editor tests. ScopedSettingsFile redirects the settings module to a
 * temporary file for as long as it lives. HostFrame sizes a parent to the editor's transformed
 * bounds, as a host window does. openEditor, choiceWithText and selectedTexts wrap creating the
 * editor and reading the choice lists held as ValueTree children. A ScopedSettingsFile must exist
 * before anything that reads settings, since the redirection starts in its constructor.
 */
#pragma once

#include "UiTestHarness.h"
#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"
#include "ui/editor/QuorvelEditor.h"
#include "ui/editor/models/SettingsFile.h"
#include "ui/editor/models/UiIdentifiers.h"

#include <memory>

namespace quorvel::test
{
// Points the settings file into a fresh folder for one test.
struct ScopedSettingsFile
{
    ScopedSettingsFile()
    {
        folder.createDirectory();
        // The file itself and its ZuvoAudio folder are not created here.
        qvl::settings::setFileForTesting (file);
    }

    ~ScopedSettingsFile()
    {
        // The redirection is cleared before the folder is deleted.
        qvl::settings::setFileForTesting ({});
        folder.deleteRecursively();
    }

    juce::String read (const juce::String& key) const { return qvl::settings::readFile (file)[key]; }
    void write (const juce::String& key, const juce::String& value) const { qvl::settings::writeValue (file, key, value); }

    // createTempFile only picks an unused name; the constructor makes it a directory. This member
    // must stay declared before file, which is built from it.
    juce::File folder = juce::File::createTempFile ("quorvel-settings");
    juce::File file = folder.getChildFile ("ZuvoAudio").getChildFile ("quorvel.settings");
};

// Holds an editor as a host's window does: its size follows the editor's bounds after the
// editor's transform, as both format wrappers make it.
struct HostFrame : juce::Component
{
    explicit HostFrame (juce::AudioProcessorEditor& editorToHold) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        fit();
    }

    ~HostFrame() override { removeChildComponent (&editor); }

    // Called whenever the editor's bounds change. resizes counts these calls, and fit keeps the
    // frame matched to the editor.
    void childBoundsChanged (juce::Component*) override
    {
        ++resizes;
        fit();
    }

    void fit()
    {
        editor.setTopLeftPosition (0, 0);
        // Maps the editor's bounds through its transform into frame space. For example, a
        // 1000-wide editor at scale 2 gives a 2000-wide frame.
        const auto area = getLocalArea (&editor, editor.getLocalBounds());
        setSize (area.getWidth(), area.getHeight());
    }

    juce::AudioProcessorEditor& editor;
    int resizes = 0;
};

inline std::unique_ptr<QuorvelAudioProcessorEditor> openEditor (QuorvelAudioProcessor& processor)
{
    // The caller owns the editor. The pointer is null if createEditor returns a different editor
    // type.
    return std::unique_ptr<QuorvelAudioProcessorEditor> (dynamic_cast<QuorvelAudioProcessorEditor*> (processor.createEditor()));
}

inline juce::ValueTree choiceWithText (juce::ValueTree list, const juce::String& text)
{
    for (auto child : list)
        if (child.getProperty (qvl::ui::choiceText).toString() == text)
            return child;
    // An invalid tree is returned when no child has that text.
    return {};
}

inline juce::StringArray selectedTexts (juce::ValueTree list)
{
    juce::StringArray texts;
    for (auto child : list)
        if ((bool) child.getProperty ("SelectionModel_Selected"))
            texts.add (child.getProperty (qvl::ui::choiceText).toString());
    return texts;
}
} // namespace quorvel::test
