/*
 * Tests the preset folder model, which scans a folder into a ValueTree of folder and preset-file
 * nodes. It covers which entries the scan keeps and how they are ordered, its bounds on link
 * loops, depth, undecodable names and entry count, and the lookup, open-state, reconcile and
 * missing-root behaviour. ScannedModel wires a PresetModel filter and the name and path update
 * handlers into a DirectoryModel before setting its root. allNodes flattens the tree into
 * slash-separated paths so each test can check exactly which entries were kept.
 */
#include "PresetTestSupport.h"
#include "tests/common/ThreadCpuTime.h"

#include "presets/PresetModel.h"
#include "presets/zdm/DirectoryModel.h"
#include "presets/zdm/DirectoryScan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::test;
namespace props = zdm::properties;

namespace
{
struct ScannedModel
{
    explicit ScannedModel (const juce::File& folder)
    {
        // The handlers are registered before the root is set, because the tests read the scanned
        // tree right after construction.
        model.addUpdateHandler (&names);
        model.addUpdateHandler (&paths);
        model.setRootDirectory (folder, &filter);
    }

    // Declared before model, so the model is destroyed before the filter and handlers it was given
    // pointers to.
    qvl::PresetModel filter;
    zdm::NameUpdateHandler names;
    zdm::PathUpdateHandler paths;
    zdm::DirectoryModel model;
};

// Every node below the root as "a/b/c", in tree order.
void collect (const juce::ValueTree& node, const juce::String& prefix, juce::StringArray& out)
{
    // Depth-first with each node before its children, so "Deep" precedes "Deep/er". Each segment
    // is the child's type, which holds the entry's file name.
    for (const auto& child : node)
    {
        const auto path = prefix + child.getType().toString();
        out.add (path);
        collect (child, path + "/", out);
    }
}

juce::StringArray allNodes (const juce::ValueTree& root)
{
    juce::StringArray out;
    // The empty prefix leaves the root itself out, and a root with no children gives an empty
    // array.
    collect (root, {}, out);
    return out;
}
} // namespace

TEST (DirectoryModel, ScanKeepsPresetFilesAndTheFoldersThatHoldThem)
{
    TempFolder temp;
    const auto root = temp.file ("Presets");
    // name → kept
    const std::vector<std::pair<const char*, bool>> files {
        { "Lead.quorvel", true },
        { "CAPS.QUORVEL", false },
        { "Mixed.Quorvel", false },
        { ".hidden.quorvel", true },
        { "notes.txt", false },
        { "noextension", false },
        { "two.dots.quorvel", true },
        { "Deep/er/still/x.quorvel", true },
        { ".HiddenFolder/y.quorvel", true },
        { "OnlyText/readme.txt", false },
    };
    // Every file gets the same content, so only the name decides what is kept. Only a lowercase
    // .quorvel extension counts, hidden files and hidden folders are kept, and a folder survives
    // only if something below it does.
    for (const auto& [name, kept] : files)
        writeText (root.getChildFile (name), "<state/>");
    // Empty folders, whether flat or nested, must not appear in the tree.
    root.getChildFile ("Empty").createDirectory();
    root.getChildFile ("EmptyNested/inner").createDirectory();

    ScannedModel scanned (root);
    const auto nodes = allNodes (scanned.model.getRoot());

    for (const auto& [name, kept] : files)
        EXPECT_EQ (nodes.contains (name), kept) << name;
    EXPECT_FALSE (nodes.contains ("Empty"));
    EXPECT_FALSE (nodes.contains ("EmptyNested"));
    EXPECT_FALSE (nodes.contains ("OnlyText"));
    EXPECT_TRUE (nodes.contains ("Deep/er"));

    const auto node = scanned.model.findNode (root.getChildFile ("two.dots.quorvel"), false);
    EXPECT_EQ (node[props::fileType].toString(), "2");
    // Only the final extension is stripped for the name, so two.dots.quorvel becomes two.dots.
    EXPECT_EQ (node[props::name].toString(), "two.dots");
    EXPECT_EQ (node[props::path].toString(), root.getChildFile ("two.dots.quorvel").getFullPathName());
    // Folders, the root included, carry a fileType different from the one a preset file gets.
    EXPECT_EQ ((int) scanned.model.findNode (root.getChildFile ("Deep"), false)[props::fileType], 1);
    EXPECT_EQ ((int) scanned.model.getRoot()[props::fileType], 1);
}

TEST (DirectoryModel, SiblingsAreSortedIgnoringCaseThenByteByByte)
{
    TempFolder temp;
    for (auto name : { "b.quorvel", "B.quorvel", "a.quorvel", "C/x.quorvel", "_.quorvel", "a0.quorvel" })
        writeText (temp.file (name), "<state/>");

    ScannedModel scanned (temp.folder);
    // With case ignored, "_" (0x5F) sorts before the letters (a is 0x61), and a sorts before a0. B
    // and b tie, so byte order puts B (0x42) before b (0x62). The folder C is sorted together with
    // the files.
    EXPECT_EQ (childNames (scanned.model.getRoot()).joinIntoString (" "), "_.quorvel a.quorvel a0.quorvel B.quorvel b.quorvel C");
}

TEST (DirectoryModel, LinkLoopsDeepTreesAndUndecodableNamesNeitherHangNorLeak)
{
    TempFolder temp;
    const auto root = temp.file ("Presets");
    writeText (root.getChildFile ("A/a.quorvel"), "<state/>");
    // Links to the root and to a parent, a link to itself, a dangling one.
    ::symlink (root.getFullPathName().toRawUTF8(), root.getChildFile ("A/up").getFullPathName().toRawUTF8());
    ::symlink ("..", root.getChildFile ("A/parent").getFullPathName().toRawUTF8());
    ::symlink ("self.quorvel", root.getChildFile ("self.quorvel").getFullPathName().toRawUTF8());
    ::symlink ("/nonexistent", root.getChildFile ("B").getFullPathName().toRawUTF8());
    // 40 levels deep: kept down to the depth limit only.
    auto deep = root.getChildFile ("D");
    // Builds D followed by 40 nested d folders. bottom.quorvel lies beyond the depth limit, while
    // top.quorvel directly under D is kept.
    for (int i = 0; i < 40; ++i)
        deep = deep.getChildFile ("d");
    writeText (deep.getChildFile ("bottom.quorvel"), "<state/>");
    writeText (root.getChildFile ("D/top.quorvel"), "<state/>");
    // A name that is not UTF-8.
    const auto badName = root.getFullPathName().toStdString() + "/bad\xff\xfe.quorvel";
    { FILE* f = std::fopen (badName.c_str(), "w"); std::fputs ("<state/>", f); std::fclose (f); }

    // A hang guard: a second of this thread's processor time (which a loaded machine does not
    // stretch) for a loop through the links, 20 s on the clock for a blocking read.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto startCpu = threadCpuTime();
    // The whole scan runs in the constructor, so the two measurements around it bracket the scan.
    ScannedModel scanned (root);
    EXPECT_LT (threadCpuTime() - startCpu, std::chrono::seconds (1));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0);

    const auto nodes = allNodes (scanned.model.getRoot());
    EXPECT_TRUE (nodes.contains ("A/a.quorvel"));
    EXPECT_TRUE (nodes.contains ("self.quorvel")); // a file name like any other; loading refuses it
    EXPECT_TRUE (nodes.contains ("D/top.quorvel"));
    // No path may hold the too-deep file, a second pass through the up link, or the name that is
    // not UTF-8.
    for (const auto& n : nodes)
    {
        EXPECT_FALSE (n.contains ("bottom")) << n;
        EXPECT_FALSE (n.startsWith ("A/up/A/up")) << n;
        EXPECT_FALSE (n.contains ("bad")) << n;
    }
}

TEST (DirectoryModel, EntryLimitBoundsTheScan)
{
    TempFolder temp;
    for (int i = 0; i < 30; ++i)
        writeText (temp.file ("p" + juce::String (i) + ".quorvel"), "<state/>");

    qvl::PresetModel filter;
    // With the limits { 32, 10 }, the listing stops at 10 of the 30 files. With the default
    // limits, all 30 come back.
    EXPECT_EQ (zdm::DirectoryScan::list (temp.folder, filter, { 32, 10 }).size(), 10u);
    EXPECT_EQ (zdm::DirectoryScan::list (temp.folder, filter).size(), 30u);
}

TEST (DirectoryModel, FindNodeWalksByExactTypeAndMakesMissingNodesBare)
{
    TempFolder temp;
    zdm::DirectoryModel model;
    // Without a root, even a lookup with create set yields an invalid tree.
    EXPECT_FALSE (model.findNode (temp.file ("x"), true).isValid()); // no root yet

    qvl::PresetModel filter;
    model.setRootDirectory (temp.folder, &filter);
    EXPECT_EQ (model.findNode (temp.folder, false), model.getRoot());
    EXPECT_FALSE (model.findNode (temp.file ("a/b.quorvel"), false).isValid());
    // A path outside the root is never created, even with create set.
    EXPECT_FALSE (model.findNode (juce::File ("/elsewhere/b.quorvel"), true).isValid());

    // Creating a nested path makes both the missing folder node and the file node bare, and hangs
    // them below the root.
    auto made = model.findNode (temp.file ("a/b.quorvel"), true);
    ASSERT_TRUE (made.isValid());
    EXPECT_EQ (made.getNumProperties(), 0);
    EXPECT_EQ (made.getParent().getNumProperties(), 0);
    EXPECT_EQ (made.getParent().getParent(), model.getRoot());
    // Lookup matches node types exactly, so "A" does not find the node made for "a".
    EXPECT_FALSE (model.findNode (temp.file ("A/b.quorvel"), false).isValid());

    // Open state lives on folder nodes only.
    zdm::DirectoryModel::toggleOpen (made.getParent());
    EXPECT_FALSE (zdm::DirectoryModel::isOpen (made.getParent()));
    model.updateNode (made.getParent(), temp.file ("a"));
    zdm::DirectoryModel::toggleOpen (made.getParent());
    EXPECT_FALSE (zdm::DirectoryModel::isOpen (made.getParent())); // "a" does not exist: not a folder
    temp.file ("a").createDirectory();
    // Once the folder exists on disk, updateNode makes the node a folder, and toggling then opens
    // it.
    model.updateNode (made.getParent(), temp.file ("a"));
    zdm::DirectoryModel::toggleOpen (made.getParent());
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (made.getParent()));
    // setOpen on a file node writes no dirOpen property.
    zdm::DirectoryModel::setOpen (made, true);
    EXPECT_FALSE (made.hasProperty (props::dirOpen));
}

TEST (DirectoryModel, AnotherModelsRootHungBelowIsNeverTakenForASubfolder)
{
    TempFolder temp;
    writeText (temp.file ("factory/User Presets/f.quorvel"), "<state/>");
    writeText (temp.file ("user/User Presets/u.quorvel"), "<state/>");

    ScannedModel factory (temp.file ("factory"));
    ScannedModel user (temp.file ("user/User Presets"));
    auto userRoot = user.model.getRoot();
    // The user root comes first among the factory root's children.
    factory.model.getRoot().addChild (userRoot, 0, nullptr);

    // The lookup must still descend into the factory's own "User Presets" folder rather than the
    // hung root, and the user root's file is not reachable through the factory model.
    const auto node = factory.model.findNode (temp.file ("factory/User Presets/f.quorvel"), false);
    ASSERT_TRUE (node.isValid());
    EXPECT_NE (node.getParent(), userRoot);
    EXPECT_FALSE (factory.model.findNode (temp.file ("factory/User Presets/u.quorvel"), false).isValid());
}

TEST (DirectoryModel, ReconcileRemovesWhatIsGoneAndAddsWhatIsNew)
{
    TempFolder temp;
    writeText (temp.file ("keep.quorvel"), "<state/>");
    writeText (temp.file ("gone.quorvel"), "<state/>");
    writeText (temp.file ("Folder/inner.quorvel"), "<state/>");
    ScannedModel scanned (temp.folder);

    temp.file ("gone.quorvel").deleteFile();
    temp.file ("Folder").deleteRecursively();
    writeText (temp.file ("new.quorvel"), "<state/>");
    // reconcile with the same filter drops gone.quorvel and the whole of Folder, keeps
    // keep.quorvel and adds new.quorvel with its name set.
    scanned.model.reconcile (&scanned.filter);

    EXPECT_EQ (allNodes (scanned.model.getRoot()).joinIntoString (" "), "keep.quorvel new.quorvel");
    EXPECT_EQ (scanned.model.findNode (temp.file ("new.quorvel"), false)[props::name].toString(), "new");
}

TEST (DirectoryModel, AMissingRootStillGetsItsNode)
{
    TempFolder temp;
    ScannedModel scanned (temp.file ("missing"));
    const auto root = scanned.model.getRoot();
    EXPECT_EQ (root.getType().toString(), "missing");
    // A root that does not exist gets the fileType the scan test expects of a preset file, not
    // that of an existing root folder, and has no children.
    EXPECT_EQ ((int) root[props::fileType], 2);
    EXPECT_EQ (root.getNumChildren(), 0);
}
