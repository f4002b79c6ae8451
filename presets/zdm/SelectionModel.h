#pragma once

#include "presets/zdm/TreeProperties.h"

#include <map>
#include <memory>
#include <vector>

namespace zdm
{
// Asks the selection model of the node's tree to select the node.
void requestSelection (juce::ValueTree node);

// Answers "request_selection" on any node of its tree through the policy named by the tree's
// "selection_mode", which marks and unmarks nodes with "is_selected". Message thread only.
class SingleSelectionHandler;

class SelectionModel : public juce::ValueTree::Listener
{
public:
    class ISelectionHandler
    {
    public:
        virtual ~ISelectionHandler() = default;
        // `snapshot` is a copy of the selection taken before the call.
        virtual void select (const std::vector<juce::ValueTree>& snapshot, juce::ValueTree requested) = 0;
    };

    SelectionModel();
    ~SelectionModel() override;

    void setValueTree (juce::ValueTree tree);
    void addSelectionHandler (const juce::String& mode, ISelectionHandler* handler);
    ISelectionHandler* getSingleSelectionHandler();

    // The nodes marked selected, in the order they were marked.
    const std::vector<juce::ValueTree>& getSelection() const noexcept { return selection; }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;

private:
    juce::ValueTree tree;
    std::map<juce::String, ISelectionHandler*> modes;
    ISelectionHandler* current = nullptr;
    std::vector<juce::ValueTree> selection;
    std::unique_ptr<SingleSelectionHandler> singleHandler;

    JUCE_DECLARE_NON_COPYABLE (SelectionModel)
};

// Unmarks every selected node, then marks the requested one.
class SingleSelectionHandler : public SelectionModel::ISelectionHandler
{
public:
    void select (const std::vector<juce::ValueTree>& snapshot, juce::ValueTree requested) override;
};

// Base of everything that follows the selection of a tree: told of every change of a node's
// "is_selected", and of selected nodes that leave the tree (unmarked by then).
class SelectionModelListener
{
public:
    SelectionModelListener();
    virtual ~SelectionModelListener();

    // Starts following the tree; nodes already selected are reported at once, root first.
    void setValueTree (juce::ValueTree tree);

    virtual void selectionChanged (juce::ValueTree node) = 0;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SelectionModelListener)
};
} // namespace zdm
