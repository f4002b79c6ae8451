#pragma once

#include "presets/zdm/TreeView.h"
#include "ui/controls/IconButton.h"

#include <functional>

namespace qvl
{
class IComponentData;

// The preset browser: the preset tree as a scrolling list of rows, with buttons that reveal the
// user preset folder, load the init preset and save. Message thread only.
class PresetPopup : public juce::Component,
                    private juce::ValueTree::Listener,
                    private juce::AsyncUpdater
{
public:
    explicit PresetPopup (IComponentData& data);
    ~PresetPopup() override;

    // Opens the save dialog in the user preset folder; the chosen path becomes the preset
    // tree's "request_save_to_path". `holder` keeps the dialog alive.
    static void savePreset (std::unique_ptr<juce::FileChooser>& holder, IComponentData& data);

    struct ChooserSettings
    {
        juce::String title;
        juce::File folder;
        juce::String pattern;
        int flags = 0;
    };
    static ChooserSettings getChooserSettings();
    // What the dialog's result means: the path to save to, or empty.
    static juce::String resultPath (const juce::File& chosen);

    // Shows a folder in the system's file browser; tests replace it.
    static std::function<void (const juce::File&)> revealFolder;
    static void launchFileBrowser (const juce::File& folder);

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Popup hosts show the popup after adding it: the list takes the focus then.
    void visibilityChanged() override;

    class Impl;
    Impl& getTreeView() noexcept { return *treeView; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    IconButton& getFolderButton() noexcept { return folderButton; }
    TextButton& getSaveButton() noexcept { return saveButton; }
    TextButton& getInitButton() noexcept { return initButton; }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void handleAsyncUpdate() override;
    void showUserFolder();

    std::unique_ptr<Impl> treeView;
    juce::Viewport viewport;
    juce::ValueTree presetTree;
    IconButton folderButton;
    TextButton saveButton;
    TextButton initButton;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE (PresetPopup)
};

class PresetPopup::Impl : public zdm::TreeView
{
public:
    Impl();
    ~Impl() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    std::unique_ptr<juce::Component> createItemComponent (juce::ValueTree node) override;

    zdm::TreeViewSelectorKeyListener keyListener { false };

    void grabFocusWhenShowing();
};
} // namespace qvl
