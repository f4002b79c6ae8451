/*
 * Tests how the preset tree is built from the factory and user folders, how selecting nodes loads
 * presets, how malformed or hostile files are refused without touching the processor state, and
 * how the init request resets every parameter. Tests construct files before build() so the initial
 * scan lists them, then drive loading through zdm::requestSelection or tree request properties,
 * and compare state() before and after.
 */
#include "PresetSystemFixture.h"
#include "tests/common/ThreadCpuTime.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::test;
namespace props = zdm::properties;

namespace
{
float mixOf (QuorvelAudioProcessor& p) { return p.getParameter (juce::Identifier ("Mix"))->getValue(); }
} // namespace

TEST_F (PresetSystemFixture, TreeJoinsBothFoldersWithTheUserPresetsLast)
{
    writeText (factory ("Bass/Deep.quorvel"), mixPreset ("0.25"));
    writeText (factory ("Lead.quorvel"), mixPreset ("0.5"));
    writeText (user ("Mine.quorvel"), mixPreset ("0.75"));
    const auto before = state();

    build();

    EXPECT_EQ (tree.getType().toString(), "Presets");
    // Factory entries come first, by type name, and the user model's root, named "User Presets",
    // comes last.
    EXPECT_EQ (childNames (tree).joinIntoString (" "), "Bass Lead.quorvel User Presets");
    EXPECT_EQ (tree.getChild (2), model().userModel.getRoot());
    EXPECT_EQ (childNames (tree.getChild (2)).joinIntoString (" "), "Mine.quorvel");

    // The root's own properties, in the order they are written.
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add (tree.getPropertyName (i).toString());
    // Pins both the set of root properties and the order in which they were added.
    EXPECT_EQ (names.joinIntoString (" "), "file_type name path selection_mode current_preset_name dir_open is_selected");
    EXPECT_EQ (presetName(), "init");
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (tree));
    EXPECT_TRUE ((bool) tree[props::isSelected]);

    // Building it changed nothing of the state; a second request is the same node, not rescanned.
    EXPECT_EQ (state(), before);
    // The file is added after the scan and nothing pumps the loop. If the second request
    // rescanned, the factory model would contain Later.quorvel.
    writeText (factory ("Later.quorvel"), mixPreset ("0.5"));
    EXPECT_EQ (qvl::PresetSystem::getPresetTree (processor->getPresetSystemSlot(), *processor, folders.locations), tree);
    EXPECT_FALSE (model().factoryModel.findNode (factory ("Later.quorvel"), false).isValid());
}

TEST_F (PresetSystemFixture, AMissingFactoryFolderStillGivesAnOpenRootWithTheUserPresets)
{
    build();
    EXPECT_FALSE (folders.locations.factoryFolder.exists());
    EXPECT_TRUE (folders.locations.userFolder.isDirectory()); // made
    EXPECT_EQ (system().getLocations().userFolder, folders.locations.userFolder);
    // 1 is the type that folder nodes carry elsewhere in these tests; preset files carry 2.
    EXPECT_EQ ((int) tree[props::fileType], 1);
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (tree));
    EXPECT_EQ (childNames (tree).joinIntoString (" "), "User Presets");
    EXPECT_FALSE (model().directoryModelSync.isWatching (model().factoryModel));
    EXPECT_TRUE (model().directoryModelSync.isWatching (model().userModel));
}

TEST_F (PresetSystemFixture, SelectingAPresetLoadsItAndFoldersLoadNothing)
{
    writeText (user ("Half.quorvel"), mixPreset ("0.5"));
    writeText (user ("Folder/Quarter.quorvel"), mixPreset ("0.25"));
    build();

    // A folder node loads nothing, so the name stays "init".
    zdm::requestSelection (userNode ("Folder"));
    EXPECT_EQ (presetName(), "init");

    zdm::requestSelection (userNode ("Half.quorvel"));
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.5f);
    EXPECT_EQ (presetName(), "Half");

    // Selecting it again loads it again.
    processor->getParameter (juce::Identifier ("Mix"))->setValue (0.9f);
    zdm::requestSelection (userNode ("Half.quorvel"));
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.5f);

    // A file gone from the disk before its node left changes nothing.
    const auto quarter = model().userModel.findNode (user ("Folder/Quarter.quorvel"), false);
    user ("Folder/Quarter.quorvel").deleteFile();
    zdm::requestSelection (quarter);
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.5f);
    EXPECT_EQ (presetName(), "Half");
}

TEST_F (PresetSystemFixture, HostilePresetFilesAreRefusedQuicklyAndChangeNothing)
{
    // Four entity levels, each naming the level below ten times: &d; expands to 10×10×10 copies of
    // the ten-character a, so 10,000 characters.
    const auto bomb = std::string ("<?xml version=\"1.0\"?><!DOCTYPE s [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                   "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]><state><param id=\"Mix\" val=\"&d;\"/></state>");
    // Ten thousand nested, never-closed elements probe the parser's recursion depth.
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "<state>";
    const auto full = mixPreset ("0.5");

    writeText (user ("notxml.quorvel"), "this is not a preset");
    writeText (user ("truncated.quorvel"), full.substr (0, full.size() / 2));
    writeText (user ("bomb.quorvel"), bomb);
    writeText (user ("deep.quorvel"), deep);
    writeText (user ("nan.quorvel"), mixPreset ("nan"));
    writeText (user ("empty.quorvel"), "");
    // The name ends in .quorvel, but the path is a directory holding a preset.
    writeText (user ("x.quorvel/inside.quorvel"), full);
    {
        // 50 MB of a valid-looking document.
        writeText (user ("big.quorvel"), mixPreset ("0.5"));
        // Pads the small document with zero bytes up to 50 × 1024 × 1024 = 52,428,800 bytes.
        std::filesystem::resize_file (user ("big.quorvel").getFullPathName().toStdString(), 50 * 1024 * 1024);
    }
    ::mkfifo (user ("fifo.quorvel").getFullPathName().toRawUTF8(), 0644);
    ::symlink ("/dev/zero", user ("zero.quorvel").getFullPathName().toRawUTF8());
    ::symlink ("loop.quorvel", user ("loop.quorvel").getFullPathName().toRawUTF8());
    // Root can read mode-0 files, so the two permission cases are skipped further down for root.
    const bool asRoot = ::geteuid() == 0; // permissions do not hold for root
    writeText (user ("locked.quorvel"), full);
    ::chmod (user ("locked.quorvel").getFullPathName().toRawUTF8(), 0);
    writeText (user ("Closed/hidden.quorvel"), full);
    {
        // The 0xff byte is not valid UTF-8; the C library writes the name with its raw bytes.
        const auto bad = folders.locations.userFolder.getFullPathName().toStdString() + "/bad\xff.quorvel";
        FILE* f = std::fopen (bad.c_str(), "w");
        std::fputs (full.c_str(), f);
        std::fclose (f);
    }

    // The folder Closed is locked only after the scan, so it has a node whose preset then cannot
    // be read.
    build();
    ::chmod (user ("Closed").getFullPathName().toRawUTF8(), 0);

    const auto before = state();
    for (auto name : { "notxml.quorvel", "truncated.quorvel", "bomb.quorvel", "deep.quorvel", "nan.quorvel", "empty.quorvel",
                       "x.quorvel", "big.quorvel", "fifo.quorvel", "zero.quorvel", "loop.quorvel", "locked.quorvel",
                       "Closed/hidden.quorvel" })
    {
        auto node = model().userModel.findNode (user (name), false);
        // Every listed entry must have a node; otherwise selecting it would test nothing.
        ASSERT_TRUE (node.isValid()) << name;
        if (asRoot && (juce::String (name) == "locked.quorvel" || juce::String (name) == "Closed/hidden.quorvel"))
            continue;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto startCpu = threadCpuTime();
        zdm::requestSelection (node);
        // A hang guard, not a speed figure: a second of this thread's processor time (which a
        // loaded machine does not stretch) for a loop, 20 s on the clock for a blocking read.
        EXPECT_LT (threadCpuTime() - startCpu, std::chrono::seconds (1)) << name;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 20000.0) << name;
        EXPECT_EQ (state(), before) << name;
        EXPECT_EQ (presetName(), "init") << name;
    }
    ::chmod (user ("Closed").getFullPathName().toRawUTF8(), 0755);

    // The last child of the root is the user root, where the undecodable name would have landed.
    for (const auto& child : tree.getChild (tree.getNumChildren() - 1))
        EXPECT_FALSE (child.getType().toString().contains ("bad")) << "an undecodable name got a node";
}

TEST_F (PresetSystemFixture, InitSetsEveryParameterToItsDefaultInsideOneGestureEach)
{
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // Counts gesture starts and ends separately; the test expects exactly one of each per
        // parameter.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
        int begins = 0, ends = 0;
    };

    writeText (user ("Half.quorvel"), mixPreset ("0.5"));
    build();
    zdm::requestSelection (userNode ("Half.quorvel"));
    ASSERT_EQ (presetName(), "Half");

    // Every parameter of the registry, the host's and the private ones.
    const auto ids = processor->getParameterIds();
    // Pins the registry's size, so a parameter added or removed makes the test fail here.
    EXPECT_EQ (ids.size(), 715u);
    // One listener per parameter. The vector is never resized afterwards, so the addresses given
    // to addListener stay valid.
    std::vector<Gestures> gestures (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        processor->getParameter (ids[i])->addListener (&gestures[i]);

    tree.setProperty (qvl::properties::requestLoadInitPreset, true, nullptr);

    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* parameter = processor->getParameter (ids[i]);
        // Each listener is removed before the vector holding it is destroyed at the end of the
        // test.
        parameter->removeListener (&gestures[i]);
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << ids[i].toString();
        EXPECT_EQ (gestures[i].begins, 1) << ids[i].toString();
        EXPECT_EQ (gestures[i].ends, 1) << ids[i].toString();
    }
    EXPECT_EQ (presetName(), "init");
    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestLoadInitPreset));
    // The selection and the files are untouched.
    EXPECT_TRUE ((bool) userNode ("Half.quorvel")[props::isSelected]);
    EXPECT_EQ (readBytes (user ("Half.quorvel")), mixPreset ("0.5"));
}
