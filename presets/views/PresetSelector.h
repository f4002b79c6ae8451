#pragma once

#include "presets/zdm/TreeViewSelector.h"
#include "ui/controls/IconButton.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

namespace qvl
{
class IComponentData;

// The preset bar: previous, name and next buttons, and init, save and modulations icons. It
// owns the buttons; the main editor adds and places them. Message thread only.
class PresetSelector
{
public:
    explicit PresetSelector (IComponentData& data);
    ~PresetSelector();

    void selectPreviousPreset();
    void selectNextPreset();
    void openPresetBrowser();
    void toggleModulationsOverlay();

    IconButton& getPreviousButton() noexcept;
    IconButton& getNextButton() noexcept;
    TextButton& getPresetNameButton() noexcept;
    IconButton& getSaveButton() noexcept { return saveButton; }
    IconButton& getInitButton() noexcept { return initButton; }
    IconButton& getModulationsButton() noexcept { return modulationsButton; }
    exl::PopupClient& getPopupClient() noexcept { return popupClient; }
    std::unique_ptr<juce::FileChooser>& getFileChooser() noexcept { return fileChooser; }

private:
    class Impl;

    IComponentData& data;
    std::unique_ptr<Impl> impl;
    exl::PopupClient popupClient;
    exl::ValueTreeCallbacks callbacks;
    zdm::TreeViewSelector selector;
    IconButton saveButton;
    IconButton initButton;
    IconButton modulationsButton;
    std::unique_ptr<juce::FileChooser> fileChooser;
    Tooltips tooltips;

    JUCE_DECLARE_NON_COPYABLE (PresetSelector)
};
} // namespace qvl
