#pragma once

#include "presets/zdm/TreeViewSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace zdm
{
// Shows a directory tree as one row component per node, stacked in depth-first order; the
// children of an open folder are indented, those of a closed folder get empty bounds. Follows
// the tree: changes are gathered and laid out together once a posted update comes round. Each
// layout is followed by a pause of twice its time (after one of 2 ms or more, four times its
// time and a tenth of a second at least); an update that comes round sooner waits out the rest
// on a timer, so that during a burst of changes the message loop gets its turns. Inside a
// viewport only the rows near its view are visible: moving a visible component costs a round
// trip to the window system on Linux, which thousands of rows cannot afford. Message thread only.
class TreeView : public juce::Component,
                 private juce::ValueTree::Listener,
                 private juce::AsyncUpdater,
                 private juce::Timer
{
public:
    struct Node
    {
        std::unique_ptr<juce::Component> component;
        juce::ValueTree tree;
        // Held by pointer: a row inserted among thousands moves pointers, not records.
        std::vector<std::unique_ptr<Node>> children;
    };

    using Factory = std::function<std::unique_ptr<juce::Component> (juce::ValueTree)>;

    TreeView();
    ~TreeView() override;

    // Replaces whatever the view showed before; does not lay out.
    void setValueTree (juce::ValueTree tree);

    virtual std::unique_ptr<juce::Component> createItemComponent (juce::ValueTree node) = 0;

    void resized() override;
    void moved() override;

    // Shows the rows near the enclosing viewport's view and hides the others; call when the
    // viewport changes size (scrolling moves this component, which calls it).
    void updateRowVisibility();

    static void buildNode (Node& record, juce::ValueTree tree, const Factory& factory);
    static void layoutNode (Node& record, juce::Rectangle<int>& area, int indent, int gap, int rowHeight);
    static int getTotalHeight (const Node& record, int rowHeight, int gap);
    Node* findNode (const juce::ValueTree& tree);

    // Called when a change of the tree needs a layout; an owner that sizes the view lays it
    // out from here (the view lays itself out when the owner's resize did not).
    std::function<void()> onRelayout;

    Node root;
    bool showRoot = false;
    int indent = 15;
    int gap = 2;
    int rowHeight = 20;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void relayout();

    Factory makeFactory();
    void updateRowVisibility (Node& record, const juce::Rectangle<int>& near);
    void rebuildChildren (Node& record);
    static bool childrenMatch (const Node& record, int index);

    int layouts = 0;
    // A layout of thousands of rows takes a while: during a burst of changes the next one waits
    // a tenth of a second at least, so that the message loop gets the rest.
    double nextLayoutMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE (TreeView)
};

// A row's view of changes of its own node's "is_selected" and "dir_open".
class TreeViewItemListener
{
public:
    explicit TreeViewItemListener (juce::ValueTree node);
    virtual ~TreeViewItemListener();

    virtual void itemSelectionChanged (bool selected) = 0;
    virtual void itemOpennessChanged (bool open) = 0;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (TreeViewItemListener)
};

// The four arrow keys move the selection and open or close folders.
class TreeViewSelectorKeyListener : public juce::KeyListener
{
public:
    explicit TreeViewSelectorKeyListener (bool rootSelectable);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    bool rootSelectable;
    TreeViewSelector selector;
};
} // namespace zdm
