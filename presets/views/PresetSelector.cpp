/*
 * Ties the preset bar's buttons to the preset tree. Previous and next step a TreeViewSelector over
 * the tree, while Impl, as a SelectionModelListener, remembers the last node reported as selected,
 * so the stepping loops can see where they landed and skip folders. The name button opens a
 * PresetPopup and the modulations button toggles a ModulationsOverlay, both through the single
 * popupClient, whose host is looked up on first use from a button's ancestors. Init and save set
 * request properties on the tree, save through PresetPopup::savePreset, and the name button's text
 * follows currentPresetName.
 */
#include "presets/views/PresetSelector.h"

#include "QuorvelResources.h"
#include "presets/PresetModel.h"
#include "presets/views/PresetPopup.h"
#include "ui/controls/ModulationsOverlay.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/QuorvelEditor.h"

namespace props = zdm::properties;

namespace qvl
{
namespace
{
bool isFolderNode (const juce::ValueTree& node) { return (int) node[props::fileType] == zdm::folderNode; }

template <typename Type>
Type* findAmongAncestors (juce::Component* component)
{
    // The walk starts at the component itself and returns the first ancestor that casts to Type,
    // or null at the top.
    for (; component != nullptr; component = component->getParentComponent())
        if (auto* found = dynamic_cast<Type*> (component))
            return found;
    return nullptr;
}

// Popup hosts are found through the host's own lookup, which starts at the component itself.
exl::IPopupHost* findHost (juce::Component& start) { return exl::findPopupHost (&start); }
} // namespace

class PresetSelector::Impl : public zdm::SelectionModelListener
{
public:
    Impl() : previousButton (QuorvelResources::arrow_left_svg), nextButton (QuorvelResources::arrow_right_svg) {}

    void selectionChanged (juce::ValueTree node) override
    {
        // Only nodes becoming selected are kept; deselection notices are ignored, so lastSelected
        // ends on the new node whatever order the notices arrive in.
        if ((bool) node[props::isSelected])
            lastSelected = node;
    }

    IconButton previousButton;
    IconButton nextButton;
    TextButton presetNameButton;
    juce::ValueTree lastSelected;
};

PresetSelector::PresetSelector (IComponentData& dataIn)
    : data (dataIn),
      impl (std::make_unique<Impl>()),
      callbacks (data.getPresetTree()),
      saveButton (QuorvelResources::save_svg),
      initButton (QuorvelResources::init_svg),
      modulationsButton (QuorvelResources::mod_overlay_svg),
      tooltips (data)
{
    impl->setValueTree (data.getPresetTree());

    impl->previousButton.onClick = [this] { selectPreviousPreset(); };
    impl->nextButton.onClick = [this] { selectNextPreset(); };
    impl->presetNameButton.onClick = [this] { openPresetBrowser(); };

    callbacks.addCallback (properties::currentPresetName,
                           [this] (const juce::var& value) { impl->presetNameButton.setButtonText (value.toString()); }, true);

    selector.setValueTree (data.getPresetTree());

    initButton.onClick = [this] { data.getPresetTree().setProperty (properties::requestLoadInitPreset, true, nullptr); };
    saveButton.onClick = [this] { PresetPopup::savePreset (fileChooser, data); };

    tooltips.add (initButton, "Load init preset");
    tooltips.add (saveButton, "Save current configuration as a preset");
    tooltips.add (modulationsButton, "View all assigned modulations");

    modulationsButton.onClick = [this] { toggleModulationsOverlay(); };
}

PresetSelector::~PresetSelector()
{
    // The dialog and the popup are torn down before impl and the buttons that their callbacks
    // point into.
    fileChooser.reset();
    popupClient.destroy();
}

IconButton& PresetSelector::getPreviousButton() noexcept { return impl->previousButton; }
IconButton& PresetSelector::getNextButton() noexcept { return impl->nextButton; }
TextButton& PresetSelector::getPresetNameButton() noexcept { return impl->presetNameButton; }

void PresetSelector::selectPreviousPreset()
{
    // The loop steps back past folder nodes and stops on the first file, or when a step leaves
    // lastSelected unchanged. That also happens at the start of the list, where the result may be
    // a folder. It relies on selectPrevious updating lastSelected during the call; otherwise the
    // first pass ends the loop.
    for (;;)
    {
        const auto before = impl->lastSelected;
        selector.selectPrevious();
        if (impl->lastSelected == before || ! isFolderNode (impl->lastSelected))
            return;
    }
}

void PresetSelector::selectNextPreset()
{
    for (;;)
    {
        const auto before = impl->lastSelected;
        selector.selectNext();
        // Unlike selectPreviousPreset, each folder this lands on is opened before the next step,
        // and it stays open.
        if (isFolderNode (impl->lastSelected))
            zdm::DirectoryModel::setOpen (impl->lastSelected, true);
        if (impl->lastSelected == before || ! isFolderNode (impl->lastSelected))
            return;
    }
}

void PresetSelector::openPresetBrowser()
{
    // The host is found once and cached. If the shared popupClient already shows something,
    // whether the browser or the overlay, nothing opens.
    if (popupClient.host == nullptr)
        popupClient.host = findHost (impl->presetNameButton);
    if (popupClient.host == nullptr || popupClient.exists())
        return;

    popupClient.id = popupClient.host->createPopup();
    popupClient.setContentComponent (std::make_unique<PresetPopup> (data));
    popupClient.setAlignment (exl::PopupAlignment::Centred);

    if (auto* editor = findAmongAncestors<QuorvelEditor> (&impl->presetNameButton))
    {
        // The browser is centred on the editor and 100 pixels smaller in each direction: a
        // 1000x700 editor gives a 900x600 popup. Without an editor ancestor it is 800x800 and
        // placed relative to the name button.
        popupClient.setSize (juce::jmax (editor->getWidth() - 100, 0), juce::jmax (editor->getHeight() - 100, 0));
        popupClient.setRelativeComponent (*editor, true);
    }
    else
    {
        popupClient.setSize (800, 800);
        popupClient.setRelativeComponent (impl->presetNameButton, true);
    }
    popupClient.show();
}

void PresetSelector::toggleModulationsOverlay()
{
    if (popupClient.host == nullptr)
        popupClient.host = findHost (modulationsButton);
    if (popupClient.host == nullptr)
        return;

    // The id is shared with the preset browser. If the popup it names still exists, it is closed
    // and the call ends, so this button also closes an open preset browser. If that popup is
    // already gone, for example closed by a click outside, the stale id is cleared and a new
    // overlay opens.
    if (popupClient.id != 0)
    {
        const auto wasOpen = popupClient.host->exists (popupClient.id);
        if (wasOpen)
            popupClient.destroy();
        popupClient.id = 0;
        if (wasOpen)
            return;
    }
    if (popupClient.exists())
        return;

    popupClient.id = popupClient.host->createPopup();
    popupClient.setContentComponent (std::make_unique<ModulationsOverlay> (data, popupClient));
    popupClient.setCloseCondition (exl::PopupCloseCondition::ClickOutside);
    popupClient.setAlignment (exl::PopupAlignment::Centred);

    if (auto* editor = findAmongAncestors<QuorvelEditor> (&modulationsButton))
    {
        popupClient.setRelativeComponent (*editor, true);
        popupClient.setSize (editor->getWidth(), editor->getHeight());
    }

    // The UI model's "Tooltip" property is set to describe the overlay as it opens.
    data.getUiModel().setProperty ("Tooltip", "Showing all assigned modulations", nullptr);
    popupClient.show();
}

} // namespace qvl
