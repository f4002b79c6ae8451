/*
 * Keeps selection state in a value tree through two properties. SelectionModel listens to the
 * tree: it records, in marking order, the nodes whose isSelected turns true. When a node gets
 * requestSelection, it hands a copy of that list to the current policy and then clears the flag;
 * the policy is chosen by a node's selectionMode through the name-to-handler map.
 * SelectionModelListener::Impl reports each isSelected change to its owner. It also keeps its own
 * list of selected nodes, so that when a subtree is removed it can still report and unmark nodes
 * that another listener has already unmarked.
 */
#include "presets/zdm/SelectionModel.h"

#include <algorithm>

namespace zdm
{
namespace
{
// True for the subtree's root itself as well as for anything below it.
bool isWithin (const juce::ValueTree& node, const juce::ValueTree& subtree)
{
    return node == subtree || node.isAChildOf (subtree);
}
} // namespace

// Only sets the flag; the SelectionModel listening to the tree that holds the node carries out the
// request.
void requestSelection (juce::ValueTree node)
{
    node.setProperty (properties::requestSelection, true, nullptr);
}

SelectionModel::SelectionModel() : singleHandler (std::make_unique<SingleSelectionHandler>()) {}

SelectionModel::~SelectionModel()
{
    if (tree.isValid())
        tree.removeListener (this);
}

void SelectionModel::setValueTree (juce::ValueTree newTree)
{
    if (tree.isValid())
        tree.removeListener (this);
    tree = newTree;
    tree.addListener (this);
}

void SelectionModel::addSelectionHandler (const juce::String& mode, ISelectionHandler* handler)
{
    // The handler is not owned here, and a second handler for the same mode replaces the first.
    modes[mode] = handler;
}

SelectionModel::ISelectionHandler* SelectionModel::getSingleSelectionHandler()
{
    return singleHandler.get();
}

void SelectionModel::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    // Removing the flag below fires this callback again with the property gone; the hasProperty
    // test keeps that second call from running the policy twice.
    if (property == properties::requestSelection && node.hasProperty (properties::requestSelection) && current != nullptr)
    {
        // The policy's marks come back here while it runs: it walks a copy.
        const auto snapshot = selection;
        current->select (snapshot, node);
        node.removeProperty (properties::requestSelection, nullptr);
    }

    if (property == properties::isSelected)
    {
        if ((bool) node[properties::isSelected])
        {
            selection.push_back (node);
        }
        else
        {
            const auto it = std::find (selection.begin(), selection.end(), node);
            if (it != selection.end())
                selection.erase (it);
        }
    }

    if (property == properties::selectionMode)
    {
        // An unknown mode name leaves the current policy in place.
        const auto it = modes.find (node[properties::selectionMode].toString());
        if (it != modes.end())
            current = it->second;
    }
}

// Drops the removed node and every selected node below it.
void SelectionModel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    // Nodes that left the tree are no longer selectable; the listeners unmark them.
    selection.erase (std::remove_if (selection.begin(), selection.end(),
                                     [&] (const juce::ValueTree& node) { return isWithin (node, child); }),
                     selection.end());
}

// Each unmark fires the model's listener, which erases that node from its list; this is why a copy
// is passed. A requested node that was already selected ends up marked again.
void SingleSelectionHandler::select (const std::vector<juce::ValueTree>& snapshot, juce::ValueTree requested)
{
    for (auto node : snapshot)
        node.setProperty (properties::isSelected, false, nullptr);
    requested.setProperty (properties::isSelected, true, nullptr);
}

class SelectionModelListener::Impl : public juce::ValueTree::Listener
{
public:
    explicit Impl (SelectionModelListener& o) : owner (o) {}

    ~Impl() override
    {
        if (tree.isValid())
            tree.removeListener (this);
    }

    void setValueTree (juce::ValueTree newTree)
    {
        if (tree.isValid())
            tree.removeListener (this);
        tree = newTree;
        known.clear();
        tree.addListener (this);
        // Reports every node already marked in the new tree, parents before children, so that the
        // owner starts out in step.
        reportSelected (tree);
    }

    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override
    {
        if (property != properties::isSelected)
            return;
        remember (node);
        owner.selectionChanged (node);
    }

    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override
    {
        // Every listener hears of the selected nodes that left: the first one to get here
        // unmarks them, so the others go by what they were told before.
        juce::Array<juce::ValueTree> leaving;
        // Nodes still marked in the removed subtree, plus the ones this listener knew as selected
        // but another listener has already unmarked.
        collectLeaving (child, leaving);
        for (const auto& node : known)
            if (isWithin (node, child) && ! leaving.contains (node))
                leaving.add (node);

        for (auto node : leaving)
        {
            known.erase (std::remove (known.begin(), known.end(), node), known.end());
            // For nodes already unmarked, this sets the same value again; the owner is told
            // directly about every leaving node either way.
            node.setProperty (properties::isSelected, false, nullptr);
            owner.selectionChanged (node);
        }
    }

private:
    void remember (const juce::ValueTree& node)
    {
        // Removes the node first, then adds it back only while it is marked, so it appears at most
        // once.
        known.erase (std::remove (known.begin(), known.end(), node), known.end());
        if ((bool) node[properties::isSelected])
            known.push_back (node);
    }

    void reportSelected (juce::ValueTree node)
    {
        if ((bool) node[properties::isSelected])
        {
            remember (node);
            owner.selectionChanged (node);
        }
        for (auto child : node)
            reportSelected (child);
    }

    void collectLeaving (const juce::ValueTree& node, juce::Array<juce::ValueTree>& leaving)
    {
        if ((bool) node[properties::isSelected])
            leaving.add (node);
        for (const auto& child : node)
            collectLeaving (child, leaving);
    }

    SelectionModelListener& owner;
    juce::ValueTree tree;
    std::vector<juce::ValueTree> known;
};

// Impl keeps a reference to this object and reports each change back through it.
SelectionModelListener::SelectionModelListener() : impl (std::make_unique<Impl> (*this)) {}

SelectionModelListener::~SelectionModelListener() = default;

void SelectionModelListener::setValueTree (juce::ValueTree tree)
{
    impl->setValueTree (tree);
}
} // namespace zdm
