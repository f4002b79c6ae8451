/*
 * Keeps one selected option under a list tree by watching its property changes. A request sets a
 * flag on an option. SelectionModel::Impl then clears the flag, turns Selected off on the previous
 * option and on for the new one. Its SelectionModelListener base, told of that, records the new
 * option as selected, all within the setProperty call that made the request.
 */
#include "ui/toolkit/SelectionModel.h"

#include "ui/toolkit/ToolkitIdentifiers.h"

namespace exl
{
class SelectionModelListener::Impl : public juce::ValueTree::Listener
{
public:
    Impl (juce::ValueTree listToWatch, SelectionModelListener& ownerToTell)
        : list (std::move (listToWatch)),
          owner (ownerToTell)
    {
        list.addListener (this);
    }

    ~Impl() override { list.removeListener (this); }

    // Fires for any tree in the list's subtree, the list included. Only a change to true is
    // reported; clearing Selected tells no one.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        if (property == SelectionModel_Selected && static_cast<bool> (tree[property]))
            owner.selectionChanged (tree);
    }

private:
    juce::ValueTree list;
    SelectionModelListener& owner;
};

SelectionModelListener::SelectionModelListener (juce::ValueTree list)
    : impl (std::make_unique<Impl> (std::move (list), *this))
{
}

SelectionModelListener::~SelectionModelListener() = default;

//==============================================================================
class SelectionModel::Impl : public SelectionModelListener,
                             public juce::ValueTree::Listener
{
public:
    explicit Impl (juce::ValueTree listToManage)
        : SelectionModelListener (listToManage),
          list (std::move (listToManage))
    {
        list.addListener (this);
    }

    ~Impl() override { list.removeListener (this); }

    // Only ever set to a newly selected tree; it is not cleared when Selected goes false
    // elsewhere.
    void selectionChanged (juce::ValueTree selectedChild) override { selected = selectedChild; }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // The reset below comes back here as a change to false and stops at the second test.
        if (property != SelectionModel_RequestSelection || ! static_cast<bool> (tree[property]))
            return;

        juce::ValueTree option (tree);
        // ValueTree notifies only on a changed value, so resetting the flag lets the next request
        // of the same option fire again.
        option.setProperty (SelectionModel_RequestSelection, false, nullptr);

        // The previous option is cleared first; an option that is already selected goes false and
        // then true, and listeners hear both.
        if (selected.isValid())
            selected.setProperty (SelectionModel_Selected, false, nullptr);

        option.setProperty (SelectionModel_Selected, true, nullptr);
    }

    juce::ValueTree list;
    juce::ValueTree selected;
};

SelectionModel::SelectionModel (juce::ValueTree list)
    : impl (std::make_unique<Impl> (std::move (list)))
{
}

SelectionModel::~SelectionModel() = default;

void SelectionModel::requestSelection (juce::ValueTree option)
{
    if (option.isValid())
        option.setProperty (SelectionModel_RequestSelection, true, nullptr);
}

juce::ValueTree SelectionModel::getSelected() const
{
    // Invalid until the first selection.
    return impl->selected;
}
} // namespace exl
