/*
 * Tests the tree-view selector's stepping to the next and previous visible row. The trees come
 * from folder(name, flag, children) and file(name), and the case names treat the flag as open
 * (true) or closed (false). SelectedTree puts each tree under a real single-mode selection model
 * with the root already marked. It listens to that model itself, so every step can be checked to
 * issue at most one request. Further tests cover which node setValueTree starts from, and what
 * happens when the current node leaves the tree.
 */
#include "presets/zdm/TreeViewSelector.h"

#include "../common/PresetTreeBuilders.h"

#include <gtest/gtest.h>

using namespace quorvel::test::trees;
namespace props = zdm::properties;

namespace
{
// A tree under a real selection model, with the root selected as the preset system leaves it.
struct SelectedTree : zdm::SelectionModelListener
{
    explicit SelectedTree (juce::ValueTree tree) : root (tree)
    {
        model.setValueTree (root);
        model.addSelectionHandler ("single", model.getSingleSelectionHandler());
        // The mode is set before the root is marked, and the root is marked directly rather than
        // requested.
        root.setProperty (props::selectionMode, "single", nullptr);
        root.setProperty (props::isSelected, true, nullptr);
        // Attaching here reports the already selected root once. walk resets the counter before
        // each step, so that report is not counted against a step.
        setValueTree (root);
        // The selector is attached after the root is selected. By the test at 240, it keeps an
        // existing selection instead of selecting the root itself.
        selector.setValueTree (root);
    }

    void selectionChanged (juce::ValueTree node) override
    {
        // Only "+" reports are counted, so the unmark and mark pair from one request counts as
        // one.
        if ((bool) node[props::isSelected])
            ++requests;
    }

    void select (const char* name) { zdm::requestSelection (find (root, name)); }

    juce::String selected() const
    {
        const auto& selection = model.getSelection();
        // A selection of any size other than one shows as its size, for example "<0>" for an empty
        // selection.
        return selection.size() == 1 ? selection[0].getType().toString() : juce::String ("<") + juce::String ((int) selection.size()) + ">";
    }

    // Steps `count` times, recording the selection after each step.
    juce::String walk (bool forward, int count)
    {
        juce::StringArray seen;
        for (int i = 0; i < count; ++i)
        {
            requests = 0;
            forward ? selector.selectNext() : selector.selectPrevious();
            EXPECT_LE (requests, 1) << "a step requests at most once";
            seen.add (selected());
        }
        return seen.joinIntoString (" ");
    }

    juce::ValueTree root;
    zdm::SelectionModel model;
    zdm::TreeViewSelector selector;
    int requests = 0;
};

juce::ValueTree workedTree()
{
    // Visible rows in order: R, F1, p1, p2, F2, p4. p3 stays hidden inside the closed F2.
    return folder ("R", true, { folder ("F1", true, { file ("p1"), file ("p2") }), folder ("F2", false, { file ("p3") }), file ("p4") });
}
} // namespace

TEST (TreeViewSelector, StepsThroughVisibleRowsInTheWorkedOrder)
{
    SelectedTree tree (workedTree());
    // Forward from R: F1, p1, p2, then F2 (skipping the hidden p3), then p4. It then wraps to R,
    // and goes on to F1 and p1.
    EXPECT_EQ (tree.walk (true, 8), "F1 p1 p2 F2 p4 R F1 p1");

    tree.select ("p4");
    // Backward from p4 lands on F2 and not p3, continues to p2, p1, F1 and R, then stays on R
    // without wrapping.
    EXPECT_EQ (tree.walk (false, 7), "F2 p2 p1 F1 R R R");
}

TEST (TreeViewSelector, EdgeCasesOfSingleSteps)
{
    struct Case
    {
        const char* what;
        std::function<juce::ValueTree()> tree;
        const char* start;
        bool forward;
        const char* expected;
    };

    // An open empty folder that is last stays selected going forward. By contrast, the last file
    // row z wraps to the root.
    const Case cases[] = {
        { "forward into an open folder whose first child is a folder",
          [] { return folder ("R", true, { folder ("A", true, { folder ("B", false, {}) }) }); }, "A", true, "B" },
        { "forward from an open empty last folder stays on it",
          [] { return folder ("R", true, { file ("a"), folder ("E", true, {}) }); }, "E", true, "E" },
        { "forward from an open empty folder goes to its next sibling",
          [] { return folder ("R", true, { folder ("E", true, {}), file ("b") }); }, "E", true, "b" },
        { "forward from the last visible row selects the root",
          [] { return folder ("R", true, { file ("a"), folder ("F", true, { file ("z") }) }); }, "z", true, "R" },
        { "backward from the root selects nothing new",
          [] { return folder ("R", true, { file ("a") }); }, "R", false, "R" },
        { "backward onto a closed folder selects the folder, not its contents",
          [] { return folder ("R", true, { folder ("C", false, { file ("x") }), file ("b") }); }, "b", false, "C" },
        { "backward over an open empty folder lands on the file before it",
          [] { return folder ("R", true, { file ("a"), folder ("E", true, {}), file ("b") }); }, "b", false, "a" },
        { "backward over an open empty first child lands on its parent",
          [] { return folder ("R", true, { folder ("F", true, { folder ("E", true, {}), file ("b") }) }); }, "b", false, "F" },
        { "backward into nested open folders lands on the deepest last row",
          [] { return folder ("R", true, { folder ("A", true, { folder ("B", true, { file ("x") }) }), file ("b") }); }, "b", false, "x" },
        { "a root that is no folder stays selected going forward",
          [] { auto root = file ("R"); return root; }, "R", true, "R" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh tree, selects its start node and takes exactly one step.
        SelectedTree tree (c.tree());
        tree.select (c.start);
        EXPECT_EQ (tree.walk (c.forward, 1), c.expected);
    }
}

TEST (TreeViewSelector, SettingATreeSelectsTheRootOnlyWhenNothingIsSelected)
{
    auto root = workedTree();
    zdm::SelectionModel model;
    model.setValueTree (root);
    model.addSelectionHandler ("single", model.getSingleSelectionHandler());
    // The mode is set but nothing is marked, unlike in SelectedTree.
    root.setProperty (props::selectionMode, "single", nullptr);

    zdm::TreeViewSelector first;
    first.setValueTree (root);
    // The first selector finds no selected node and selects the root.
    EXPECT_TRUE ((bool) root[props::isSelected]);

    zdm::requestSelection (find (root, "p2"));
    zdm::TreeViewSelector second;
    second.setValueTree (root);
    // The second selector adopts p2 as its current node, and p2 stays selected.
    EXPECT_EQ (second.currentNode(), find (root, "p2"));
    EXPECT_TRUE ((bool) find (root, "p2")[props::isSelected]);
}

TEST (TreeViewSelector, ACurrentNodeThatLeftTheTreeFallsBackToItsFormerParentOrTheRoot)
{
    {
        SelectedTree tree (workedTree());
        tree.select ("p2");
        auto f1 = find (tree.root, "F1");
        // p2 leaves while it is current. The next forward step selects its former parent F1, and
        // only the step after that moves on to p1.
        f1.removeChild (find (tree.root, "p2"), nullptr);
        EXPECT_EQ (tree.walk (true, 1), "F1");
        EXPECT_EQ (tree.walk (true, 1), "p1");
    }
    {
        SelectedTree tree (workedTree());
        tree.select ("p2");
        // The former parent F1 leaves too, so the fallback is the root. Backward from R stays on
        // R, and forward now reaches F2 first.
        tree.root.removeChild (find (tree.root, "F1"), nullptr);
        EXPECT_EQ (tree.walk (false, 1), "R");
        EXPECT_EQ (tree.walk (true, 1), "F2");
    }
}
