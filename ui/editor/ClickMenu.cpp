/*
 * Builds a context menu whose items are children of a ValueTree and opens it as a popup over its
 * target when the target is clicked with the chosen button. A click goes to open, which creates
 * the popup around a DropDownButton::Menu over the items. Only after that does it create an Impl,
 * which listens to the selection model over the same tree. Impl's selectionChanged closes the
 * popup and calls onSelect with the item's id. The handler may delete the ClickMenu, so the shared
 * alive flag and the picking flag let the listener and the destructor tell whether the menu
 * outlived the call.
 */
#include "ui/editor/ClickMenu.h"

#include "ui/controls/DropDownButton.h"
#include "ui/toolkit/ToolkitIdentifiers.h"

namespace qvl
{
namespace
{
const juce::Identifier menuType ("RightClickMenu");
const juce::Identifier choiceType ("choice");
const juce::Identifier idProperty ("id");
} // namespace

// Each open replaces the previous listener, so the items never have more than one Impl reporting
// picks.
class ClickMenu::Impl : public exl::SelectionModelListener
{
public:
    Impl (juce::ValueTree list, ClickMenu& menuToUse) : exl::SelectionModelListener (list), menu (menuToUse) {}

    void selectionChanged (juce::ValueTree chosen) override
    {
        // Picking the same item later must mark it anew.
        chosen.removeProperty (exl::SelectionModel_Selected, nullptr);
        // This is the id addItem stored. A choice without one reads as 0.
        const int id = chosen.getProperty (idProperty);

        // The popup first; the owner's handler last, since it may destroy the menu.
        menu.popup.destroy();

        if (auto handler = menu.onSelect)
        {
            // This is a copy of the shared flag, taken before the call. If the handler deletes the
            // menu, the flag outlives it and reads false, so menu is not touched afterwards.
            const auto alive = menu.alive;
            menu.picking = true;
            handler (id);

            if (*alive)
                menu.picking = false;
        }
    }

private:
    ClickMenu& menu;
};

ClickMenu::ClickMenu (juce::Component* targetComponent, Type typeToUse)
    : items (menuType),
      selection (std::make_unique<exl::SelectionModel> (items)),
      clickListener (*targetComponent),
      target (targetComponent),
      type (typeToUse)
{
    // Every click reaches open, which filters by button.
    clickListener.onClick = [this] (const juce::ModifierKeys& modifiers) { open (modifiers); };
}

ClickMenu::~ClickMenu()
{
    *alive = false;
    popup.destroy();

    // Destroyed by its own handler: the pick is still being dispatched through the items, their
    // selection model and the listener, so those go once the dispatch is over.
    if (picking)
    {
        // The bundle keeps the listener, the tree and the selection model alive until the message
        // loop runs the posted lambda. That lambda drops the last reference only after the current
        // dispatch has returned.
        struct Dispatching
        {
            std::unique_ptr<Impl> impl;
            juce::ValueTree items;
            std::unique_ptr<exl::SelectionModel> selection;
        };

        auto dispatching = std::make_shared<Dispatching> (Dispatching { std::move (impl), items, std::move (selection) });
        juce::MessageManager::callAsync ([dispatching] {});
    }
}

void ClickMenu::addItem (int id, const juce::String& text)
{
    juce::ValueTree item (choiceType);
    item.setProperty (idProperty, id, nullptr);
    item.setProperty (exl::ChoiceParameterModel_Choice_Text, text, nullptr);
    // Items keep call order. Duplicate ids are kept, and each item reports its own.
    items.appendChild (item, nullptr);
}

void ClickMenu::open (const juce::ModifierKeys& modifiers)
{
    if (target == nullptr)
        return;

    // The host is looked up on the first click and cached for later opens.
    if (popup.host == nullptr)
        popup.host = exl::findPopupHost (target.getComponent());

    if (popup.host == nullptr)
        return;

    // AnyButton accepts every click. RightButton and LeftButton need that button among the click's
    // modifiers.
    const auto wanted = type == Type::RightButton  ? modifiers.isRightButtonDown()
                        : type == Type::LeftButton ? modifiers.isLeftButtonDown()
                                                   : type == Type::AnyButton;
    // A second click while the popup is shown does nothing.
    if (! wanted || popup.exists())
        return;

    popup.id = popup.host->createPopup();
    // The popup is 200 wide, or the target's width if that is wider: a 150-wide target gets 200,
    // and a 300-wide target gets 300.
    popup.setSize (juce::jmax (200, target->getWidth()), DropDownButton::Menu::heightFor (items.getNumChildren()));
    popup.setContentComponent (std::make_unique<DropDownButton::Menu> (items));
    popup.setCloseCondition (exl::PopupCloseCondition::ClickOutside);
    popup.setRelativeComponent (*target, false);
    popup.setAlignment (alignment);
    popup.show();

    impl = std::make_unique<Impl> (items, *this);
}
} // namespace qvl
