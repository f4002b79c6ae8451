/*
 * Keeps a current node for a directory tree and moves it one row through the depth-first order in
 * which only open folders show their children, then asks for that node through requestSelection.
 * Impl follows the selection model's reports, so a selection made elsewhere also becomes current.
 * Before each step reattach checks that current is still in the tree; if not, it falls back to the
 * former parent or the root and requests that instead of stepping.
 */
#include "presets/zdm/TreeViewSelector.h"

namespace zdm
{
namespace
{
bool isFolder (const juce::ValueTree& node) { return (int) node[properties::fileType] == folderNode; }
bool isOpenFolder (const juce::ValueTree& node) { return isFolder (node) && (bool) node[properties::dirOpen]; }

juce::ValueTree firstSelected (const juce::ValueTree& node)
{
    // Depth-first, node before children, so the first selected node in row order wins.
    if ((bool) node[properties::isSelected])
        return node;

    for (const auto& child : node)
        if (auto found = firstSelected (child); found.isValid())
            return found;

    return {};
}
} // namespace

class TreeViewSelector::Impl : public SelectionModelListener
{
public:
    void attach (juce::ValueTree tree)
    {
        root = tree;
        setValueTree (tree);
    }

    void selectionChanged (juce::ValueTree node) override
    {
        // Only marking moves the current node; the unmarking of the node left behind is ignored.
        if ((bool) node[properties::isSelected])
            setCurrent (node);
    }

    void setCurrent (juce::ValueTree node)
    {
        current = node;
        // Kept only while the node is in the tree, so it still names the last parent after the
        // node has left.
        if (isInTree (node))
            formerParent = node.getParent();
    }

    bool isInTree (const juce::ValueTree& node) const
    {
        return node.isValid() && root.isValid() && (node == root || node.isAChildOf (root));
    }

    // A current node that left the tree (deleted or renamed on disk) would be requested where no
    // selection model hears it; the step goes on from its former parent, or the root.
    bool reattach()
    {
        if (! root.isValid())
            return false;

        if (isInTree (current))
        {
            formerParent = current.getParent();
            return true;
        }

        // Returns false after its own request, so the caller drops the step and no more than one
        // request is made.
        setCurrent (isInTree (formerParent) ? formerParent : root);
        requestSelection (current);
        return false;
    }

    juce::ValueTree root;
    juce::ValueTree current;
    juce::ValueTree formerParent;
};

TreeViewSelector::TreeViewSelector() : impl (std::make_unique<Impl>()) {}
TreeViewSelector::~TreeViewSelector() = default;

juce::ValueTree& TreeViewSelector::currentNode() { return impl->current; }

void TreeViewSelector::setValueTree (juce::ValueTree tree)
{
    impl->attach (tree);

    // An existing selection is adopted without a request; a tree with none has its root selected.
    if (auto selected = firstSelected (tree); selected.isValid())
    {
        impl->setCurrent (selected);
        return;
    }

    impl->setCurrent (tree);
    selectCurrent();
}

void TreeViewSelector::selectCurrent()
{
    if (! impl->current.isValid())
        return;

    if (impl->reattach())
        requestSelection (impl->current);
}

bool TreeViewSelector::moveToSibling (juce::ValueTree& node, int delta)
{
    if (! node.isValid())
        return false;

    auto parent = node.getParent();
    if (! parent.isValid())
        return false;

    // indexOf is -1 for a node that is not a child, and getChild out of range gives an invalid
    // tree: the first child with delta -1 asks for index -1 and fails.
    auto sibling = parent.getChild (parent.indexOf (node) + delta);
    if (! sibling.isValid())
        return false;

    node = sibling;
    return true;
}

void TreeViewSelector::selectPrevious()
{
    if (! impl->current.isValid() || ! impl->reattach())
        return;

    auto node = impl->current;
    if (! moveToSibling (node, -1))
    {
        // Without a previous sibling the row above is the parent.
        if (auto parent = node.getParent(); parent.isValid())
        {
            impl->setCurrent (parent);
            selectCurrent();
        }
        return;
    }

    for (;;)
    {
        // The row above a sibling is its deepest last shown descendant: for an open folder holding
        // a and a closed b, that is b.
        if (! isOpenFolder (node))
            break;

        if (node.getNumChildren() > 0)
        {
            node = node.getChild (node.getNumChildren() - 1);
            continue;
        }

        // An open empty folder is passed over; when it is the first child, its parent is the row above.
        if (! moveToSibling (node, -1))
        {
            node = node.getParent();
            break;
        }
    }

    impl->setCurrent (node);
    selectCurrent();
}

void TreeViewSelector::selectNext()
{
    if (! impl->current.isValid() || ! impl->reattach())
        return;

    auto node = impl->current;
    if (isOpenFolder (node))
    {
        if (node.getNumChildren() > 0)
            node = node.getChild (0);
        else
            moveToSibling (node, 1);
    }
    else if (! moveToSibling (node, 1))
    {
        // The last row of a subtree is followed by the next sibling of the nearest ancestor that
        // has one.
        for (;;)
        {
            auto parent = node.getParent();
            if (! parent.isValid())
                break;
            node = parent;
            if (moveToSibling (node, 1))
                break;
        }
    }

    impl->setCurrent (node);
    selectCurrent();
}
} // namespace zdm
