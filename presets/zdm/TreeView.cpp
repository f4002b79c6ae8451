/*
 * Mirrors a ValueTree as a tree of Node records, each holding the row component that the
 * subclass's createItemComponent made for its node, and keeps that mirror in step through the
 * ValueTree listener callbacks, which patch one parent's records and fall back to rebuilding them
 * when the patch does not line up. Every change only posts an update; handleAsyncUpdate either
 * lays out at once or waits on the timer until nextLayoutMs, and relayout gives onRelayout the
 * first chance before calling resized itself. resized stacks the rows through layoutNode and then
 * hides, through updateRowVisibility, the rows far from the viewport's view. setValueTree must
 * come first: until it runs, no callbacks arrive.
 */
#include "presets/zdm/TreeView.h"

#include "presets/zdm/DirectoryModel.h"

namespace zdm
{
TreeView::TreeView() = default;

TreeView::~TreeView()
{
    // The pending update and the timer go first, so that neither can start a layout on a view that
    // is being torn down.
    cancelPendingUpdate();
    stopTimer();
    root.tree.removeListener (this);
    // Last child first: each removal from the front would move every later one.
    removeAllChildren();
}

TreeView::Factory TreeView::makeFactory()
{
    // Captures this, so a factory must not outlive the view; a null row is returned as it is, and
    // buildNode then leaves that node's subtree out.
    return [this] (juce::ValueTree node)
    {
        auto row = createItemComponent (node);
        // Shown by the next layout when it lies near the view.
        if (row != nullptr)
            addChildComponent (*row);
        return row;
    };
}

void TreeView::setValueTree (juce::ValueTree tree)
{
    // The old tree stops reporting before its records go, and the new one starts only once its
    // mirror is complete, so no callback ever meets a half-built root.
    root.tree.removeListener (this);
    // Clearing destroys the old child records and with them their row components.
    root.children.clear();
    buildNode (root, tree, makeFactory());
    root.tree.addListener (this);
}

void TreeView::buildNode (Node& record, juce::ValueTree tree, const Factory& factory)
{
    record.tree = tree;
    // Clearing first drops any rows the record held from an earlier build.
    record.children.clear();
    record.component = factory (tree);

    // A node without a row gets no child records at all, so nothing below it is shown or found by
    // findNode.
    if (record.component == nullptr)
        return;

    for (const auto& child : tree)
    {
        auto childRecord = std::make_unique<Node>();
        buildNode (*childRecord, child, factory);
        record.children.push_back (std::move (childRecord));
    }
}

void TreeView::resized()
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Counted so that relayout can tell whether onRelayout ended up calling this.
    ++layouts;
    // This layout covers every change gathered so far, so a posted update or a waiting timer would
    // only repeat it.
    cancelPendingUpdate();
    stopTimer();
    auto area = getLocalBounds();

    if (showRoot)
    {
        layoutNode (root, area, indent, gap, rowHeight);
    }
    else
    {
        // The root's row gets empty bounds, which makes updateRowVisibility hide it, and its
        // children start at the top.
        if (root.component != nullptr)
            root.component->setBounds ({});

        for (auto& child : root.children)
            layoutNode (*child, area, indent, gap, rowHeight);
    }

    updateRowVisibility();
    const auto finished = juce::Time::getMillisecondCounterHiRes();
    const auto took = finished - started;
    // For example, a layout taking 1 ms allows the next after 2 ms; one taking 10 ms gives
    // max(100, 40), a 100 ms pause; one taking 30 ms gives max(100, 120), a 120 ms pause.
    nextLayoutMs = finished + (took < 2.0 ? 2.0 * took : juce::jmax (100.0, 4.0 * took));
}

void TreeView::moved()
{
    // Scrolling moves this component inside its viewport without resizing it, so only visibility
    // needs recomputing.
    updateRowVisibility();
}

void TreeView::updateRowVisibility()
{
    // Without a viewport every row is near; with one, a view's height above and below it.
    auto near = getLocalBounds();
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    // The margin applies only when this component is the viewport's viewed component; otherwise
    // the whole of the local bounds counts as near.
    if (auto* holder = getParentComponent(); viewport != nullptr && viewport->getViewedComponent() == this && holder != nullptr)
    {
        // From the holder's bounds: while this moves, the viewport's own view area is still
        // the old one.
        const auto view = holder->getLocalBounds() - getPosition();
        // A margin of one view height on each side: a view 400 pixels high makes a band 1200
        // pixels high.
        near = view.expanded (0, juce::jmax (view.getHeight(), rowHeight));
    }
    updateRowVisibility (root, near);
}

void TreeView::updateRowVisibility (Node& record, const juce::Rectangle<int>& near)
{
    if (record.component != nullptr)
    {
        const auto bounds = record.component->getBounds();
        // Rows under closed folders have empty bounds from layoutNode, so they are hidden wherever
        // they would lie.
        record.component->setVisible (! bounds.isEmpty() && bounds.intersects (near));
    }
    for (auto& child : record.children)
        updateRowVisibility (*child, near);
}

void TreeView::layoutNode (Node& record, juce::Rectangle<int>& area, int indent, int gap, int rowHeight)
{
    if (record.component != nullptr)
        record.component->setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (gap);

    if (DirectoryModel::isOpen (record.tree))
    {
        // Children are laid out one indent further right; the area is passed on, so their rows
        // follow this one.
        area.removeFromLeft (indent);
        for (auto& child : record.children)
            layoutNode (*child, area, indent, gap, rowHeight);
        // Restores the left edge for the rows that follow this folder, while keeping the top that
        // the children advanced.
        area = area.withLeft (area.getX() - indent);
        return;
    }

    for (auto& child : record.children)
    {
        juce::Rectangle<int> nowhere;
        // Removing from an empty rectangle yields empty rectangles, so every descendant of a
        // closed folder gets empty bounds and takes no space.
        layoutNode (*child, nowhere, indent, gap, rowHeight);
    }
}

int TreeView::getTotalHeight (const Node& record, int rowHeight, int gap)
{
    // Every node counts one row and one gap, whether or not it has a component; an open folder
    // with two closed children gives 3 × 22 = 66 with the default sizes.
    auto total = rowHeight + gap;
    if (DirectoryModel::isOpen (record.tree))
        for (const auto& child : record.children)
            total += getTotalHeight (*child, rowHeight, gap);
    return total;
}

TreeView::Node* TreeView::findNode (const juce::ValueTree& tree)
{
    // Inserting at the front yields the types from the topmost ancestor down to the node itself.
    juce::Array<juce::Identifier> types;
    for (auto node = tree; node.isValid(); node = node.getParent())
        types.insert (0, node.getType());

    // Null for a node outside the shown tree or under a root of another type.
    if (types.isEmpty() || ! root.tree.isValid() || types[0] != root.tree.getType())
        return nullptr;

    auto* record = &root;
    for (int i = 1; i < types.size(); ++i)
    {
        // Each level takes the first child record whose node has the type on the path; a level
        // with no such record, such as one below a node without a row, gives null.
        auto next = std::find_if (record->children.begin(), record->children.end(),
                                  [&] (const std::unique_ptr<Node>& child) { return child->tree.getType() == types[i]; });
        if (next == record->children.end())
            return nullptr;
        record = next->get();
    }
    return record;
}

// Checked where a change happened only: a full comparison per added child would make a burst
// of files quadratic.
bool TreeView::childrenMatch (const Node& record, int index)
{
    // Any difference in count means a patch went astray.
    if ((int) record.children.size() != record.tree.getNumChildren())
        return false;
    // An index past the end, as after removing the last child, has no record to compare, so the
    // count alone decides.
    if (! juce::isPositiveAndBelow (index, (int) record.children.size()))
        return true;
    // ValueTree equality compares the shared node, so this checks that the record at the changed
    // position stands for the tree's child there.
    return record.children[(size_t) index]->tree == record.tree.getChild (index);
}

void TreeView::rebuildChildren (Node& record)
{
    // Drops every row under this node and makes new ones from the tree as it is now.
    record.children.clear();
    auto factory = makeFactory();
    for (const auto& child : record.tree)
    {
        auto childRecord = std::make_unique<Node>();
        buildNode (*childRecord, child, factory);
        record.children.push_back (std::move (childRecord));
    }
}

void TreeView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Only openness changes what the layout looks like; other properties, such as selection, are
    // left to the rows.
    if (property == properties::dirOpen)
        triggerAsyncUpdate();
}

void TreeView::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    // A parent that is not mirrored, or has no row, gets no records, yet the layout is still
    // posted.
    if (auto* record = findNode (parent); record != nullptr && record->component != nullptr)
    {
        // A node that arrives with children gets rows for its whole subtree.
        auto childRecord = std::make_unique<Node>();
        buildNode (*childRecord, child, makeFactory());
        // Clamped into the records' range: with three records an index of 5 inserts at 3, and the
        // check below then rebuilds if the records disagree with the tree.
        const auto index = juce::jlimit (0, (int) record->children.size(), parent.indexOf (child));
        record->children.insert (record->children.begin() + index, std::move (childRecord));

        if (! childrenMatch (*record, index))
            rebuildChildren (*record);
    }
    triggerAsyncUpdate();
}

void TreeView::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (auto* record = findNode (parent); record != nullptr)
    {
        // The record is dropped only if it stands for the removed child; with records A, B, C and
        // B removed at 1, the check below then finds C at 1 in both.
        if (juce::isPositiveAndBelow (index, (int) record->children.size()) && record->children[(size_t) index]->tree == child)
            record->children.erase (record->children.begin() + index);

        if (! childrenMatch (*record, index))
            rebuildChildren (*record);
    }
    triggerAsyncUpdate();
}

void TreeView::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    if (auto* record = findNode (parent); record != nullptr)
    {
        const auto count = (int) record->children.size();
        if (juce::isPositiveAndBelow (oldIndex, count) && juce::isPositiveAndBelow (newIndex, count))
        {
            auto moved = std::move (record->children[(size_t) oldIndex]);
            record->children.erase (record->children.begin() + oldIndex);
            record->children.insert (record->children.begin() + newIndex, std::move (moved));
        }

        // A move touches two positions, so both must agree before the patch is trusted.
        if (! childrenMatch (*record, oldIndex) || ! childrenMatch (*record, newIndex))
            rebuildChildren (*record);
    }
    triggerAsyncUpdate();
}

void TreeView::handleAsyncUpdate()
{
    // Milliseconds until the pause after the last layout ends; negative once it has passed.
    const auto wait = nextLayoutMs - juce::Time::getMillisecondCounterHiRes();
    if (wait >= 1.0)
    {
        // A running timer keeps its earlier deadline, so a stream of changes cannot keep pushing
        // the layout back.
        if (! isTimerRunning())
            startTimer ((int) wait);
        return;
    }
    relayout();
}

void TreeView::timerCallback()
{
    // Stopped first so that the timer fires once per wait.
    stopTimer();
    relayout();
}

void TreeView::relayout()
{
    const auto before = layouts;
    if (onRelayout)
        onRelayout();
    // An owner's resize to an unchanged size does not call resized, so the layout is run directly
    // when the counter shows none happened.
    if (layouts == before)
        resized();
}

class TreeViewItemListener::Impl : public juce::ValueTree::Listener
{
public:
    // Listens from construction to destruction, so the owner hears changes exactly while it
    // exists.
    Impl (TreeViewItemListener& ownerIn, juce::ValueTree nodeIn) : owner (ownerIn), node (nodeIn) { node.addListener (this); }
    ~Impl() override { node.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override
    {
        // A listener on a node is also told of changes below it; those are ignored here.
        if (changed != node)
            return;
        if (property == properties::dirOpen)
            owner.itemOpennessChanged ((bool) node[property]);
        else if (property == properties::isSelected)
            owner.itemSelectionChanged ((bool) node[property]);
    }

    TreeViewItemListener& owner;
    juce::ValueTree node;
};

TreeViewItemListener::TreeViewItemListener (juce::ValueTree node) : impl (std::make_unique<Impl> (*this, node)) {}
TreeViewItemListener::~TreeViewItemListener() = default;

TreeViewSelectorKeyListener::TreeViewSelectorKeyListener (bool rootSelectableIn) : rootSelectable (rootSelectableIn) {}

bool TreeViewSelectorKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // A reference to the selector's current node, so the assignments below move it directly before
    // selectCurrent requests it.
    auto& node = selector.currentNode();
    const auto code = key.getKeyCode();
    // Read before any move, so it describes the node the key was pressed on.
    const auto isFolder = (int) node[properties::fileType] == folderNode;

    if (code == juce::KeyPress::leftKey)
    {
        // Left first closes an open folder and leaves the selection where it is; only a closed
        // folder or file steps up to its parent.
        if (DirectoryModel::isOpen (node))
            DirectoryModel::setOpen (node, false);
        else if (node.getParent().isValid())
        {
            node = node.getParent();
            selector.selectCurrent();
        }
    }
    else if (code == juce::KeyPress::upKey)
    {
        selector.selectPrevious();
    }
    else if (code == juce::KeyPress::rightKey)
    {
        if (! isFolder)
        {
            // A file moves to its next sibling; without one the node stays put and is requested
            // again.
            TreeViewSelector::moveToSibling (node, 1);
            selector.selectCurrent();
        }
        else if (DirectoryModel::isOpen (node))
        {
            // An open empty folder stays selected.
            if (node.getNumChildren() > 0)
                node = node.getChild (0);
            selector.selectCurrent();
        }
        else
        {
            // Opening does not move the selection; a second press then steps to the first child.
            DirectoryModel::setOpen (node, true);
        }
    }
    else if (code == juce::KeyPress::downKey)
    {
        selector.selectNext();
    }
    else
    {
        // Other keys go on to the next key listener.
        return false;
    }

    if (! rootSelectable && ! selector.currentNode().getParent().isValid())
        selector.selectNext();

    return true;
}
} // namespace zdm
