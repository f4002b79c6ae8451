#pragma once

#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/SelectionModel.h"

#include <functional>
#include <memory>

namespace qvl
{
// A small context menu of (id, text) items that opens in the editor's popup host when its
// target is clicked with the chosen button, and reports the picked item's id.
class ClickMenu
{
public:
    enum class Type : std::int32_t
    {
        RightButton = 0,
        LeftButton = 1,
        AnyButton = 2
    };

    ClickMenu (juce::Component* target, Type type);
    ~ClickMenu();

    void addItem (int id, const juce::String& text);

    // Called with the picked item's id after the menu's popup was asked to close; a handler
    // may destroy the menu.
    std::function<void (int)> onSelect;
    exl::PopupAlignment alignment = exl::PopupAlignment::Below;

    juce::ValueTree getItems() const { return items; }
    exl::PopupClient& getPopup() noexcept { return popup; }

private:
    class Impl;

    void open (const juce::ModifierKeys& modifiers);

    std::unique_ptr<Impl> impl;
    juce::ValueTree items;
    std::unique_ptr<exl::SelectionModel> selection;
    exl::MouseClickListener clickListener;
    exl::PopupClient popup;
    juce::Component::SafePointer<juce::Component> target;
    Type type;
    // Set while the owner's handler runs; false once the menu is gone.
    bool picking = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (ClickMenu)
};
} // namespace qvl
