#include "UiTestHarness.h"
#include "presets/zdm/DirectoryModel.h"
#include "presets/zdm/TreeView.h"

#include "../common/PresetTreeBuilders.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace quorvel::test::trees;
namespace props = zdm::properties;

namespace
{
struct Rows : zdm::TreeView
{
    std::unique_ptr<juce::Component> createItemComponent (juce::ValueTree node) override
    {
        ++made;
        return std::make_unique<juce::Component> (node.getType().toString());
    }

    juce::Component* row (const juce::String& name) const
    {
        for (auto* child : getChildren())
            if (child->getName() == name)
                return child;
        return nullptr;
    }

    juce::Rectangle<int> bounds (const juce::String& name) const
    {
        auto* r = row (name);
        return r != nullptr ? r->getBounds() : juce::Rectangle<int> (-1, -1, -1, -1);
    }

    int made = 0;
};

// With rows 30 high and 2 apart: A, B and the closed folder F holding x.
juce::ValueTree layoutTree() { return folder ("R", true, { file ("A"), file ("B"), folder ("F", false, { file ("x") }) }); }
} // namespace

TEST (PresetTreeView, LaysRowsOutInDepthFirstOrderWithIndentAndClipping)
{
    auto tree = layoutTree();
    Rows view;
    view.rowHeight = 30;
    view.setValueTree (tree);
    view.setSize (200, 400);

    EXPECT_EQ (view.bounds ("A"), juce::Rectangle<int> (0, 0, 200, 30));
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 32, 200, 30));
    EXPECT_EQ (view.bounds ("F"), juce::Rectangle<int> (0, 64, 200, 30));
    EXPECT_EQ (view.bounds ("x"), juce::Rectangle<int>());
    EXPECT_EQ (view.bounds ("R"), juce::Rectangle<int>());
    EXPECT_EQ (zdm::TreeView::getTotalHeight (view.root, 30, 2), 128);

    zdm::DirectoryModel::setOpen (find (tree, "F"), true);
    view.resized();
    EXPECT_EQ (view.bounds ("x"), juce::Rectangle<int> (15, 96, 185, 30));
    EXPECT_EQ (zdm::TreeView::getTotalHeight (view.root, 30, 2), 160);

    // The row crossing the bottom keeps what is left; rows below it get no height.
    view.setSize (200, 50);
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 32, 200, 18));
    EXPECT_EQ (view.bounds ("F").getHeight(), 0);

    // A closed root still shows its children but counts only its own row.
    zdm::DirectoryModel::setOpen (tree, false);
    view.setSize (200, 400);
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 32, 200, 30));
    EXPECT_EQ (zdm::TreeView::getTotalHeight (view.root, 30, 2), 32);
}

TEST (PresetTreeView, FollowsTheTreeAndLaysOutOncePerMessageLoopTurn)
{
    auto tree = layoutTree();
    Rows view;
    view.rowHeight = 30;
    view.setValueTree (tree);
    view.setSize (200, 400);
    int layouts = 0;
    view.onRelayout = [&] { ++layouts; };
    // The view spaces its layouts by what the last one took, which a loaded machine stretches:
    // wait for the next one, then let the loop come round to show no second follows.
    const auto laidOut = [&]
    {
        const auto before = layouts;
        EXPECT_TRUE (pumpUntil ([&] { return layouts > before; }));
        flushMessages();
    };

    // "dir_open" on the hidden root lays out again.
    tree.setProperty (props::dirOpen, false, nullptr);
    tree.setProperty (props::dirOpen, true, nullptr);
    laidOut();
    EXPECT_EQ (layouts, 1);

    // A node that arrives with children gets rows for its whole subtree.
    tree.addChild (folder ("G", true, { file ("g1"), file ("g2") }), 1, nullptr);
    laidOut();
    EXPECT_EQ (view.bounds ("G"), juce::Rectangle<int> (0, 32, 200, 30));
    EXPECT_EQ (view.bounds ("g2"), juce::Rectangle<int> (15, 96, 185, 30));
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 128, 200, 30));

    // Removing a child of the arrived node, then the folder, deletes their rows.
    find (tree, "G").removeChild (1, nullptr);
    laidOut();
    EXPECT_EQ (view.row ("g2"), nullptr);
    tree.removeChild (find (tree, "G"), nullptr);
    laidOut();
    EXPECT_EQ (view.row ("g1"), nullptr);
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 32, 200, 30));

    // Reordering moves the rows.
    tree.moveChild (0, 2, nullptr);
    laidOut();
    EXPECT_EQ (view.bounds ("A"), juce::Rectangle<int> (0, 64, 200, 30));
    EXPECT_EQ (view.bounds ("B"), juce::Rectangle<int> (0, 0, 200, 30));

    // A burst of additions is laid out once.
    layouts = 0;
    auto burst = find (tree, "F");
    for (int i = 0; i < 2000; ++i)
        burst.appendChild (file ("n" + juce::String (i)), nullptr);
    laidOut();
    EXPECT_EQ (layouts, 1);
    EXPECT_NE (view.row ("n1999"), nullptr);
}

TEST (PresetTreeView, ASecondTreeReplacesRowsAndListener)
{
    auto first = layoutTree();
    auto second = folder ("S", true, { file ("s1") });
    Rows view;
    view.setValueTree (first);
    view.setValueTree (second);
    view.setSize (200, 400);
    EXPECT_EQ (view.row ("A"), nullptr);
    EXPECT_NE (view.row ("s1"), nullptr);

    first.appendChild (file ("late"), nullptr);
    flushMessages();
    EXPECT_EQ (view.row ("late"), nullptr);
    EXPECT_EQ (view.getNumChildComponents(), 2);
}

namespace
{
struct KeyTree : zdm::SelectionModelListener
{
    KeyTree()
    {
        model.setValueTree (root);
        model.addSelectionHandler ("single", model.getSingleSelectionHandler());
        root.setProperty (props::selectionMode, "single", nullptr);
        root.setProperty (props::isSelected, true, nullptr);
        keys.selector.setValueTree (root);
        view.setValueTree (root);
        view.addKeyListener (&keys);
        view.setWantsKeyboardFocus (true);
        view.setSize (200, 300);
    }

    ~KeyTree() override { view.removeKeyListener (&keys); }

    void selectionChanged (juce::ValueTree) override {}

    juce::String selected() const
    {
        const auto& selection = model.getSelection();
        return selection.size() == 1 ? selection[0].getType().toString() : juce::String ("none");
    }

    juce::ValueTree root = folder ("R", true, { folder ("F", true, { file ("a"), file ("b") }), folder ("C", false, { file ("c") }),
                                                folder ("E", true), file ("z") });
    zdm::SelectionModel model;
    zdm::TreeViewSelectorKeyListener keys { false };
    Rows view;
};
} // namespace

TEST (PresetTreeView, ArrowKeysMoveTheSelectionAndOpenAndCloseFolders)
{
    struct Case
    {
        const char* start;
        int key;
        juce::ModifierKeys modifiers;
        const char* selected;
        const char* opened; // a folder expected open afterwards, or closed with a leading '-'
    };

    const Case cases[] = {
        { "a", juce::KeyPress::downKey, {}, "b", "" },
        { "a", juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, "b", "" },
        { "b", juce::KeyPress::upKey, {}, "a", "" },
        { "b", juce::KeyPress::rightKey, {}, "b", "" },
        { "a", juce::KeyPress::leftKey, {}, "F", "F" },
        { "F", juce::KeyPress::leftKey, {}, "F", "-F" },
        { "F", juce::KeyPress::rightKey, {}, "a", "F" },
        { "C", juce::KeyPress::rightKey, {}, "C", "C" },
        { "E", juce::KeyPress::rightKey, {}, "E", "E" },
        // The root is not selectable: a step onto it goes on to the top row.
        { "z", juce::KeyPress::leftKey, {}, "F", "" },
        { "z", juce::KeyPress::downKey, {}, "F", "" },
        { "F", juce::KeyPress::upKey, {}, "F", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " key " + juce::String (c.key));
        KeyTree tree;
        TestWindow window (tree.view);
        tree.view.grabKeyboardFocus();
        zdm::requestSelection (find (tree.root, c.start));

        EXPECT_TRUE (window.key (juce::KeyPress (c.key, c.modifiers, 0)));
        EXPECT_EQ (tree.selected(), c.selected);

        const juce::String opened (c.opened);
        if (opened.isNotEmpty())
            EXPECT_EQ (zdm::DirectoryModel::isOpen (find (tree.root, opened.trimCharactersAtStart ("-"))), ! opened.startsWith ("-"));
    }

    KeyTree tree;
    TestWindow window (tree.view);
    tree.view.grabKeyboardFocus();
    EXPECT_FALSE (window.key (juce::KeyPress ('a')));
}
