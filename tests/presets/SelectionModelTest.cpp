/*
 * Tests the selection model over a small tree: a root with children a and b, where b holds b1. A
 * single-selection handler is registered under "single", and it acts only once the root's
 * selectionMode property names it. A Recorder listener logs each selectionChanged call as the node
 * type plus "+" or "-", taken from the node's isSelected flag at that moment. Joining the log into
 * a string pins the order in which nodes are unmarked and marked.
 */
#include "presets/zdm/SelectionModel.h"

#include <gtest/gtest.h>

namespace props = zdm::properties;

namespace
{
struct Recorder : zdm::SelectionModelListener
{
    void selectionChanged (juce::ValueTree node) override
    {
        // The flag is read during the callback, so an unmark logs "b1-" and a mark logs "b1+" for
        // the same node.
        reports.add (node.getType().toString() + ((bool) node[props::isSelected] ? "+" : "-"));
    }
    juce::StringArray reports;
};

struct Tree
{
    Tree()
    {
        for (auto name : { "a", "b" })
            root.appendChild (juce::ValueTree (name), nullptr);
        // b1 sits one level down under b, so removing b later takes a selected b1 out of the tree
        // with it.
        root.getChild (1).appendChild (juce::ValueTree ("b1"), nullptr);
        model.setValueTree (root);
        model.addSelectionHandler ("single", model.getSingleSelectionHandler());
    }

    juce::ValueTree node (const char* name) const
    {
        // Looks among the root's direct children first, then under b, which covers every name this
        // tree holds.
        return root.getChildWithName (name).isValid() ? root.getChildWithName (name) : root.getChild (1).getChildWithName (name);
    }

    juce::ValueTree root { "root" };
    zdm::SelectionModel model;
};
} // namespace

TEST (SelectionModel, ARequestUnmarksTheOldSelectionThenMarksTheNewOne)
{
    Tree tree;
    Recorder recorder;
    recorder.setValueTree (tree.root);

    // Without a policy a request waits on its node, and a repeated request is not seen.
    zdm::requestSelection (tree.node ("a"));
    EXPECT_TRUE (tree.node ("a").hasProperty (props::requestSelection));
    // An unknown mode does not handle the request that is already waiting on a.
    tree.root.setProperty (props::selectionMode, "unknown", nullptr);
    zdm::requestSelection (tree.node ("a"));
    EXPECT_TRUE (recorder.reports.isEmpty());

    tree.root.setProperty (props::selectionMode, "single", nullptr);
    tree.root.setProperty (props::isSelected, true, nullptr);
    zdm::requestSelection (tree.node ("b1"));
    EXPECT_EQ (recorder.reports.joinIntoString (" "), "root+ root- b1+");
    EXPECT_FALSE (tree.node ("b1").hasProperty (props::requestSelection));
    ASSERT_EQ (tree.model.getSelection().size(), 1u);
    EXPECT_EQ (tree.model.getSelection()[0], tree.node ("b1"));

    // Selecting the selected node again reports it twice, so a preset loads again.
    recorder.reports.clear();
    zdm::requestSelection (tree.node ("b1"));
    EXPECT_EQ (recorder.reports.joinIntoString (" "), "b1- b1+");

    // "false" is a request too when it changes the stored value.
    recorder.reports.clear();
    // The property is written directly rather than through requestSelection. b1 is still unmarked
    // before a is marked.
    tree.node ("a").setProperty (props::requestSelection, false, nullptr);
    EXPECT_EQ (recorder.reports.joinIntoString (" "), "b1- a+");
}

TEST (SelectionModel, ALateListenerHearsEverySelectedNodeRootFirst)
{
    Tree tree;
    tree.node ("b1").setProperty (props::isSelected, true, nullptr);
    // b1 is marked before the root, yet the late listener at 80 reports the root first.
    tree.root.setProperty (props::isSelected, true, nullptr);

    Recorder recorder;
    recorder.setValueTree (tree.root);
    EXPECT_EQ (recorder.reports.joinIntoString (" "), "root+ b1+");
}

TEST (SelectionModel, EveryListenerHearsOfSelectedNodesThatLeaveTheTree)
{
    Tree tree;
    tree.root.setProperty (props::selectionMode, "single", nullptr);
    Recorder first, second, third;
    first.setValueTree (tree.root);
    second.setValueTree (tree.root);
    zdm::requestSelection (tree.node ("b1"));
    // third attaches after b1 is selected and so hears "b1+" on attach. The clear below leaves
    // only what the removal reports.
    third.setValueTree (tree.root);
    for (auto* r : { &first, &second, &third })
        r->reports.clear();

    // The handle is kept because tree.node can no longer find b1 once b is removed.
    const auto b1 = tree.node ("b1");
    tree.root.removeChild (tree.node ("b"), nullptr);

    for (auto* r : { &first, &second, &third })
        EXPECT_EQ (r->reports.joinIntoString (" "), "b1-");
    EXPECT_FALSE ((bool) b1[props::isSelected]);
    EXPECT_TRUE (tree.model.getSelection().empty());

    // The next request finds nothing stale to unmark.
    first.reports.clear();
    zdm::requestSelection (tree.node ("a"));
    // No "b1-" appears, because the removed node already left the selection.
    EXPECT_EQ (first.reports.joinIntoString (" "), "a+");
}
