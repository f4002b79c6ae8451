#include "PresetSystemFixture.h"

#include "presets/zdm/DirectoryModelSync.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace quorvel::test;
namespace props = zdm::properties;

namespace
{
using std::chrono::milliseconds;
} // namespace

TEST_F (PresetSystemFixture, LiveChangesReachTheTree)
{
    build();
    auto root = model().userModel.getRoot();

    writeText (user ("New.quorvel"), mixPreset ("0.5"));
    writeText (user ("ignored.txt"), "x");
    ASSERT_TRUE (pumpUntil ([&] { return userNode ("New.quorvel").hasProperty (props::path); }, liveDeadline));
    EXPECT_EQ (userNode ("New.quorvel")[props::name].toString(), "New");
    EXPECT_EQ ((int) userNode ("New.quorvel")[props::fileType], 2);

    // A rename puts the node where its new name sorts and ends its selection.
    writeText (user ("Other.quorvel"), mixPreset ("0.25"));
    ASSERT_TRUE (pumpUntil ([&] { return userNode ("Other.quorvel").isValid(); }, liveDeadline));
    zdm::requestSelection (userNode ("New.quorvel"));
    const auto selected = userNode ("New.quorvel");
    ASSERT_TRUE ((bool) selected[props::isSelected]);
    user ("New.quorvel").moveFileTo (user ("Renamed.quorvel"));
    ASSERT_TRUE (pumpUntil ([&] { return userNode ("Renamed.quorvel").hasProperty (props::path); }, liveDeadline));
    EXPECT_FALSE (userNode ("New.quorvel").isValid());
    EXPECT_FALSE ((bool) selected[props::isSelected]);
    EXPECT_EQ (childNames (root).joinIntoString (" "), "Other.quorvel Renamed.quorvel");
    EXPECT_TRUE (model().selectionModel.getSelection().empty());

    // An empty folder gets no node; a preset written into it brings a complete folder node.
    user ("Fresh").createDirectory();
    writeText (user ("Fresh/In.quorvel"), mixPreset ("0.5"));
    ASSERT_TRUE (pumpUntil ([&] { return model().userModel.findNode (user ("Fresh/In.quorvel"), false).isValid(); }, liveDeadline));
    EXPECT_EQ ((int) userNode ("Fresh")[props::fileType], 1);
    EXPECT_EQ (userNode ("Fresh")[props::path].toString(), user ("Fresh").getFullPathName());

    // A folder moved in brings its contents; its text files stay out.
    TempFolder outside;
    writeText (outside.file ("Pack/A.quorvel"), mixPreset ("0.5"));
    writeText (outside.file ("Pack/Sub/B.quorvel"), mixPreset ("0.5"));
    writeText (outside.file ("Pack/readme.txt"), "x");
    ASSERT_EQ (::rename (outside.file ("Pack").getFullPathName().toRawUTF8(), user ("Pack").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (pumpUntil ([&] { return model().userModel.findNode (user ("Pack/Sub/B.quorvel"), false).hasProperty (props::path); }, liveDeadline));
    EXPECT_TRUE (model().userModel.findNode (user ("Pack/A.quorvel"), false).isValid());
    EXPECT_FALSE (model().userModel.findNode (user ("Pack/readme.txt"), false).isValid());

    // A changed file the tree does not show makes no node.
    { std::ofstream (user ("ignored.txt").getFullPathName().toStdString(), std::ios::app) << "more"; }
    // Removals.
    user ("Pack").deleteRecursively();
    user ("Other.quorvel").deleteFile();
    ASSERT_TRUE (pumpUntil ([&] { return ! userNode ("Pack").isValid() && ! userNode ("Other.quorvel").isValid(); }, liveDeadline));
    EXPECT_EQ (childNames (root).joinIntoString (" "), "Fresh Renamed.quorvel");
    EXPECT_FALSE (userNode ("ignored.txt").isValid());
}

TEST_F (PresetSystemFixture, AFolderMadeAndFilledAtOnceIsComplete)
{
    build();
    for (int i = 0; i < 50; ++i)
    {
        const auto folder = user ("Burst" + juce::String (i));
        folder.createDirectory();
        writeText (folder.getChildFile ("p.quorvel"), mixPreset ("0.5"));
    }
    ASSERT_TRUE (pumpUntil ([&] {
        for (int i = 0; i < 50; ++i)
            if (! model().userModel.findNode (user ("Burst" + juce::String (i) + "/p.quorvel"), false).hasProperty (props::path))
                return false;
        return true;
    }, liveDeadline));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ ((int) userNode ("Burst" + juce::String (i))[props::fileType], 1);
}

TEST_F (PresetSystemFixture, ARemovedUserFolderEmptiesItsNodeAndTheRootStays)
{
    writeText (user ("A.quorvel"), mixPreset ("0.5"));
    build();
    folders.locations.userFolder.deleteRecursively();
    ASSERT_TRUE (pumpUntil ([&] { return model().userModel.getRoot().getNumChildren() == 0; }, liveDeadline));
    EXPECT_EQ (tree.getChild (0), model().userModel.getRoot());
}

TEST_F (PresetSystemFixture, QueuedEventsAreDroppedWhenTheSystemGoes)
{
    build();
    for (int i = 0; i < 200; ++i)
        writeText (user ("q" + juce::String (i) + ".quorvel"), mixPreset ("0.5"));
    // Until the watcher has queued some of them, without running the message loop, so that
    // nothing is applied.
    const auto end = std::chrono::steady_clock::now() + hangDeadline;
    while (model().directoryModelSync.getNumQueuedEvents() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for (milliseconds (1));
    ASSERT_GT (model().directoryModelSync.getNumQueuedEvents(), 0u);
    auto userRoot = model().userModel.getRoot();
    processor.reset();
    // What the watcher posted before it stopped comes round and finds the system gone.
    EXPECT_TRUE (pumpUntilMessagesDispatched());
    EXPECT_LT (userRoot.getNumChildren(), 200);
}

// The host deletes the processor on its own thread while the message loop runs on another, as
// JUCE's Linux VST3 wrapper does while no editor is open.
TEST (PresetSystemShutdown, DeletingTheProcessorFromAnotherThreadIsSafe)
{
    std::atomic<bool> stop { false };
    std::atomic<bool> running { false };
    auto* mm = juce::MessageManager::getInstance();
    std::thread messageThread ([&] {
        mm->setCurrentThreadAsMessageThread();
        running = true;
        while (! stop)
            mm->runDispatchLoopUntil (5);
    });
    while (! running)
        std::this_thread::yield();

    for (int round = 0; round < 100; ++round)
    {
        TempPresetFolders folders;
        auto processor = std::make_unique<QuorvelAudioProcessor>();
        std::pair<QuorvelAudioProcessor*, qvl::PresetLocations*> args { processor.get(), &folders.locations };
        mm->callFunctionOnMessageThread ([] (void* p) -> void* {
            auto& pair = *static_cast<std::pair<QuorvelAudioProcessor*, qvl::PresetLocations*>*> (p);
            qvl::PresetSystem::getPresetTree (pair.first->getPresetSystemSlot(), *pair.first, *pair.second);
            return nullptr;
        }, &args);
        for (int i = 0; i < 5; ++i)
            writeText (folders.locations.userFolder.getChildFile ("p" + juce::String (i) + ".quorvel"), "<state/>");
        // Elapsed time: the watcher runs for none, 5 or 40 ms before the processor goes, so
        // that the rounds end it at different points of its work.
        if (round % 2 == 0)
            std::this_thread::sleep_for (milliseconds (round % 4 == 0 ? 40 : 5));
        processor.reset();
    }

    stop = true;
    messageThread.join();
    mm->setCurrentThreadAsMessageThread();
    SUCCEED();
}

// The same synchronisation over the polling back end (network and FUSE folders, or no inotify).
TEST (DirectoryModelSyncPolling, AddsRenamesReplacementsAndRemovalsArrive)
{
    TempFolder temp;
    qvl::PresetModel filter;
    zdm::NameUpdateHandler names;
    zdm::PathUpdateHandler paths;
    zdm::DirectoryModel model;
    model.addUpdateHandler (&names);
    model.addUpdateHandler (&paths);
    model.setRootDirectory (temp.folder, &filter);

    zdm::watch::FileWatcher::Options options;
    options.forcePolling = true;
    options.pollIntervalMs = 100;
    zdm::DirectoryModelSync sync (options);
    sync.addModel (model, &filter);

    const auto node = [&] (const char* name) { return model.findNode (temp.file (name), false); };
    writeText (temp.file ("A.quorvel"), mixPreset ("0.5"));
    writeText (temp.file ("Sub/B.quorvel"), mixPreset ("0.5"));
    ASSERT_TRUE (pumpUntil ([&] { return node ("A.quorvel").hasProperty (props::path) && node ("Sub/B.quorvel").hasProperty (props::path); },
                            pollingDeadline));
    EXPECT_EQ ((int) node ("Sub")[props::fileType], 1);

    // A file renamed over another: the survivor's node is new.
    const auto before = node ("A.quorvel");
    writeText (temp.file ("C.quorvel"), mixPreset ("0.25"));
    ASSERT_TRUE (pumpUntil ([&] { return node ("C.quorvel").isValid(); }, pollingDeadline));
    ASSERT_EQ (::rename (temp.file ("C.quorvel").getFullPathName().toRawUTF8(), temp.file ("A.quorvel").getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (pumpUntil ([&] { return ! node ("C.quorvel").isValid() && node ("A.quorvel").isValid() && node ("A.quorvel") != before; },
                            pollingDeadline));

    temp.file ("Sub").deleteRecursively();
    ASSERT_TRUE (pumpUntil ([&] { return ! node ("Sub").isValid(); }, pollingDeadline));
    EXPECT_EQ (childNames (model.getRoot()).joinIntoString (" "), "A.quorvel");
}

namespace
{
// Every node below `node` as "name|file_type|name-property|path", in tree order, indented by depth.
void describe (const juce::ValueTree& node, int depth, juce::StringArray& out)
{
    for (const auto& child : node)
    {
        out.add (juce::String::repeatedString (" ", depth) + child.getType().toString() + "|" + child[props::fileType].toString() + "|"
                 + child[props::name].toString() + "|" + child[props::path].toString());
        describe (child, depth + 1, out);
    }
}

juce::String describe (const juce::ValueTree& node)
{
    juce::StringArray out;
    describe (node, 0, out);
    return out.joinIntoString ("\n");
}

// What a fresh start would show for the folder.
juce::String freshScan (const juce::File& folder)
{
    qvl::PresetModel filter;
    zdm::NameUpdateHandler names;
    zdm::PathUpdateHandler paths;
    zdm::DirectoryModel model;
    model.addUpdateHandler (&names);
    model.addUpdateHandler (&paths);
    model.setRootDirectory (folder, &filter);
    return describe (model.getRoot());
}

zdm::watch::FileWatcher::Options backEnd (bool polling)
{
    zdm::watch::FileWatcher::Options options;
    options.forcePolling = polling;
    options.pollIntervalMs = 100;
    return options;
}

// A folder as a user unpacks it elsewhere, then moves it in.
void writePack (const juce::File& pack)
{
    for (const auto* name : { "p1.quorvel", "p4.quorvel", "a-sub/p0.quorvel", "sub/p2.quorvel", "sub/Deeper/z.quorvel", "notes.txt" })
        writeText (pack.getChildFile (name), mixPreset ("0.5"));
}

// Names chosen to land before, between and after what is there, in both letter cases.
juce::String burstName (int i)
{
    static const char* const stems[] = { "b", "Zz", "a", "M", "_x", "0" };
    return juce::String (stems[i % 6]) + juce::String (i).paddedLeft ('0', 5) + ".quorvel";
}
} // namespace

// Rows that arrive while the plug-in runs take the places a fresh start gives them, whatever
// order the files arrived in and whichever back end reported them.
TEST_F (PresetSystemFixture, LiveRowsEndAsAFreshScanOrdersThem)
{
    for (const bool polling : { false, true })
    {
        SCOPED_TRACE (polling ? "polling" : "inotify");
        processor = std::make_unique<QuorvelAudioProcessor>();
        folders.locations.userFolder.deleteRecursively();
        folders.locations.userFolder.createDirectory();
        writeText (user ("zz.quorvel"), mixPreset ("0.5"));
        writeText (user ("Keep/kept.quorvel"), mixPreset ("0.5"));
        build (backEnd (polling));
        const auto userRoot = model().userModel.getRoot();
        zdm::requestSelection (userNode ("Keep/kept.quorvel"));
        const auto selected = userNode ("Keep/kept.quorvel");

        // A single file first: it lists above what sorts after it.
        writeText (user ("b00000.quorvel"), mixPreset ("0.5"));
        ASSERT_TRUE (pumpUntil ([&] { return userNode ("b00000.quorvel").hasProperty (props::path); }, polling ? pollingDeadline : liveDeadline));
        EXPECT_EQ (childNames (userRoot).joinIntoString (" "), "b00000.quorvel Keep zz.quorvel");

        // Then a burst of files moved in one by one, and a whole folder.
        TempFolder outside;
        for (int i = 1; i < 400; ++i)
            writeText (outside.file (burstName (i)), mixPreset ("0.5"));
        writePack (outside.file ("Pack"));
        for (int i = 1; i < 400; ++i)
            ASSERT_EQ (::rename (outside.file (burstName (i)).getFullPathName().toRawUTF8(), user (burstName (i)).getFullPathName().toRawUTF8()), 0);
        ASSERT_EQ (::rename (outside.file ("Pack").getFullPathName().toRawUTF8(), user ("Pack").getFullPathName().toRawUTF8()), 0);

        const auto expected = freshScan (folders.locations.userFolder);
        EXPECT_TRUE (pumpUntil ([&] { return describe (userRoot) == expected; }, std::chrono::milliseconds (5000 * deadlineScale)));
        EXPECT_EQ (describe (userRoot), expected);
        EXPECT_EQ (childNames (userNode ("Pack")).joinIntoString (" "), "a-sub p1.quorvel p4.quorvel sub");
        EXPECT_TRUE ((bool) selected[props::isSelected]);
        EXPECT_EQ (model().selectionModel.getSelection().size(), 1u);
        EXPECT_EQ (model().selectionModel.getSelection().front(), selected);
    }
}

// The processor goes while its folders are still being listed, or while a burst is still being
// applied, or (last round) while the watch on a library of many folders is still being set up:
// nothing queued or listed touches a tree afterwards and no inotify instance is left open (the
// sanitizer builds check the rest).
TEST_F (PresetSystemFixture, DeletingTheProcessorMidScanOrMidBurstIsClean)
{
    TempFolder library;
    for (int i = 0; i < 3000; ++i)
        writeText (library.file ("Lib/p" + juce::String (i) + ".quorvel"), mixPreset ("0.5"));
    for (int i = 0; i < 1500; ++i)
        writeText (library.file ("Folders/f" + juce::String (i) + "/p.quorvel"), mixPreset ("0.5"));

    const auto inotifyInstances = [] {
        int count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd", error))
            count += std::filesystem::read_symlink (entry.path(), error).string() == "anon_inode:inotify" ? 1 : 0;
        return count;
    };
    const auto instancesBefore = inotifyInstances();

    for (int round = 0; round < 7; ++round)
    {
        SCOPED_TRACE (round);
        processor = std::make_unique<QuorvelAudioProcessor>();
        folders.locations.userFolder.deleteRecursively();
        ASSERT_TRUE (library.file (round == 6 ? "Folders" : "Lib").copyDirectoryTo (folders.locations.userFolder));

        if (round % 2 == 0)
        {
            // Mid-scan: right away, or once a slice of the listing has reached the tree.
            buildWithoutWaiting();
            if (round == 2)
                pumpUntil ([&] { return model().userModel.getRoot().getNumChildren() > 0; }, liveDeadline);
        }
        else
        {
            // Mid-burst: files moved in, deleted once part of them shows.
            build();
            TempFolder outside;
            for (int i = 0; i < 1500; ++i)
                writeText (outside.file ("m" + juce::String (i) + ".quorvel"), mixPreset ("0.5"));
            for (int i = 0; i < 1500; ++i)
                ::rename (outside.file ("m" + juce::String (i) + ".quorvel").getFullPathName().toRawUTF8(),
                          user ("m" + juce::String (i) + ".quorvel").getFullPathName().toRawUTF8());
            if (round > 1)
                pumpUntil ([&] { return userNode ("m0.quorvel").isValid() || userNode ("m1499.quorvel").isValid(); }, liveDeadline);
        }

        auto userRoot = model().userModel.getRoot();
        const auto shown = userRoot.getNumChildren();
        processor.reset();
        EXPECT_EQ (inotifyInstances(), instancesBefore);
        EXPECT_TRUE (pumpUntilMessagesDispatched()); // anything still posted runs and must find nothing
        EXPECT_EQ (userRoot.getNumChildren(), shown);
    }
}
