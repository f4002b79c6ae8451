/*
 * Tests saving presets by setting the tree's requestSaveToPath property. Each test builds the
 * preset system over temporary folders and collects every warning box in a vector instead of
 * showing it. It then checks the file on disk, the current preset name, the pending save file and
 * which user node ends up selected. A failing disk is simulated by replacing sync().writeBytes,
 * and an unwritable folder by ReadOnlyFolder, which undoes its lock when it goes out of scope.
 */
#include "PresetSystemFixture.h"

#include "presets/PresetFiles.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::test;
namespace props = zdm::properties;

namespace
{
void setMix (QuorvelAudioProcessor& p, float value) { p.getParameter (juce::Identifier ("Mix"))->setValue (value); }
float mixOf (QuorvelAudioProcessor& p) { return p.getParameter (juce::Identifier ("Mix"))->getValue(); }

// A folder nobody may write into while this lives: mode 0555, or for root the immutable flag.
struct ReadOnlyFolder
{
    explicit ReadOnlyFolder (const juce::String& folder) : path (folder.toStdString())
    {
        // Root ignores permission bits, so for root only the immutable flag stops writes into the
        // folder.
        if (::geteuid() != 0)
            applied = ::chmod (path.c_str(), 0555) == 0;
        else
            applied = setImmutable (true);
    }

    // The destructor restores 0755 rather than the earlier mode, so that the temporary tree can be
    // deleted afterwards.
    ~ReadOnlyFolder()
    {
        // When neither lock took, nothing is undone, and the test that owns this object skips
        // itself.
        if (! applied)
            return;
        if (::geteuid() != 0)
            ::chmod (path.c_str(), 0755);
        else
            setImmutable (false);
    }

    // Returns false when the folder cannot be opened or either ioctl fails; if reading the flags
    // fails, the && skips the set call entirely.
    bool setImmutable (bool on) const
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The current flags are read first, so only the immutable bit changes and every other
        // attribute of the folder is kept.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close (fd);
        return ok;
    }

    std::string path;
    bool applied = false;
};

struct SaveFixture : PresetSystemFixture
{
    void SetUp() override
    {
        build();
        // Captures boxes instead of showing a modal dialog, so tests can count them and read their
        // title, text and buttons.
        sync().showMessageBox = [this] (const juce::MessageBoxOptions& box) { boxes.push_back (box); };
    }

    // The checks that follow read the result at once, so the save is expected to finish inside
    // this setProperty call.
    void save (const juce::String& path) { tree.setProperty (qvl::properties::requestSaveToPath, path, nullptr); }

    std::vector<juce::MessageBoxOptions> boxes;
};
} // namespace

TEST_F (SaveFixture, ASavedPresetAppearsIsSelectedAndLoads)
{
    setMix (*processor, 0.25f);
    save (user ("Mine.quorvel").getFullPathName());

    // The request is removed after use; setting the same path again later is therefore a real
    // change and triggers another save.
    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestSaveToPath));
    EXPECT_EQ (presetName(), "Mine");
    EXPECT_EQ (readBytes (user ("Mine.quorvel")), state());
    // The side file from partialFileFor must not survive a completed save.
    EXPECT_FALSE (qvl::PresetFiles::partialFileFor (user ("Mine.quorvel")).exists());

    // The node appears only once the watcher reports the file, so the test pumps the message loop;
    // after selection, no save is pending.
    ASSERT_TRUE (pumpUntil ([&] { return (bool) userNode ("Mine.quorvel")[props::isSelected]; }, liveDeadline));
    EXPECT_EQ (sync().getPendingSaveFile(), juce::File());
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.25f);
    EXPECT_TRUE (boxes.empty());

    // Saving over the selected preset: its node is made anew, selected and loaded.
    const auto oldNode = userNode ("Mine.quorvel");
    setMix (*processor, 0.75f);
    save (user ("Mine.quorvel").getFullPathName());
    // Overwriting the file yields a different node, so the wait insists on node != oldNode as well
    // as on its selection.
    ASSERT_TRUE (pumpUntil ([&] {
        auto node = userNode ("Mine.quorvel");
        return node.isValid() && node != oldNode && (bool) node[props::isSelected];
    }, liveDeadline));
    EXPECT_FALSE ((bool) oldNode[props::isSelected]);
    EXPECT_EQ (childNames (model().userModel.getRoot()).joinIntoString (" "), "Mine.quorvel");
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.75f);
    EXPECT_EQ (readBytes (user ("Mine.quorvel")), state());
}

TEST_F (SaveFixture, AFailedSaveKeepsTheOldFileTheNameAndThePendingSave)
{
    writeText (user ("Keep.quorvel"), mixPreset ("0.5"));
    const auto original = readBytes (user ("Keep.quorvel"));
    save (user ("First.quorvel").getFullPathName());
    // The save to First.quorvel has no node yet, so it stays pending; a failed save must leave it
    // untouched.
    const auto pending = sync().getPendingSaveFile();
    ASSERT_EQ (pending, user ("First.quorvel"));

    // The disk fills up half-way through the write.
    sync().writeBytes = [] (int fd, const void* data, size_t size) {
        // Writes the first half of the data and reports failure. For example, a 400-byte state
        // leaves 200 bytes, which must not replace Keep.quorvel and must not stay behind as a
        // partial file.
        qvl::PresetFiles::writeAll (fd, data, size / 2);
        return false;
    };
    save (user ("Keep.quorvel").getFullPathName());

    EXPECT_EQ (readBytes (user ("Keep.quorvel")), original);
    EXPECT_FALSE (qvl::PresetFiles::partialFileFor (user ("Keep.quorvel")).exists());
    EXPECT_EQ (presetName(), "First");
    EXPECT_EQ (sync().getPendingSaveFile(), pending);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0].getTitle(), "Failed to save preset.");
    EXPECT_EQ (boxes[0].getMessage(), "Failed to save preset to path " + user ("Keep.quorvel").getFullPathName());
    EXPECT_EQ (boxes[0].getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (boxes[0].getNumButtons(), 1);
    EXPECT_EQ (boxes[0].getButtonText (0), "OK");
    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestSaveToPath));

    // The same request is acted on again once the disk works.
    sync().writeBytes = qvl::PresetFiles::writeAll;
    save (user ("Keep.quorvel").getFullPathName());
    EXPECT_EQ (readBytes (user ("Keep.quorvel")), state());
    EXPECT_EQ (presetName(), "Keep");
}

TEST_F (SaveFixture, PathsThatCannotTakeAPresetFailTheSameWay)
{
    user ("Folder.quorvel").createDirectory();
    // A relative path, an existing directory and a path whose parent folders are missing each must
    // yield one box and keep the name "init".
    const juce::StringArray paths { "relative.quorvel", user ("Folder.quorvel").getFullPathName(),
                                    user ("no/such/folder/x.quorvel").getFullPathName() };
    for (const auto& path : paths)
    {
        boxes.clear();
        save (path);
        EXPECT_EQ (boxes.size(), 1u) << path;
        EXPECT_EQ (presetName(), "init") << path;
    }
    // The directory named like a preset must not be replaced by a file.
    EXPECT_TRUE (user ("Folder.quorvel").isDirectory());

    // An empty path writes nothing and says nothing.
    boxes.clear();
    save ("");
    EXPECT_TRUE (boxes.empty());
    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestSaveToPath));
}

TEST_F (SaveFixture, AReadOnlyFolderKeepsItsFile)
{
    writeText (user ("Locked/Keep.quorvel"), mixPreset ("0.5"));
    const auto folder = user ("Locked").getFullPathName();

    // Permissions do not hold for root; the immutable flag does.
    {
        // The block scope unlocks the folder before the checks. GTEST_SKIP returns from the test,
        // and the destructor still runs.
        const ReadOnlyFolder readOnly (folder);
        if (! readOnly.applied)
            GTEST_SKIP() << "the folder cannot be made read-only here";
        save (user ("Locked/Keep.quorvel").getFullPathName());
    }

    EXPECT_EQ (readBytes (user ("Locked/Keep.quorvel")), mixPreset ("0.5"));
    EXPECT_FALSE (qvl::PresetFiles::partialFileFor (user ("Locked/Keep.quorvel")).exists());
    EXPECT_EQ (boxes.size(), 1u);
    EXPECT_EQ (presetName(), "init");
}

TEST_F (SaveFixture, ASavedFileWhoseNodeComesTooLateIsNotSelected)
{
    // With a zero lifetime, the pending save expires before the watcher's node arrives, so that
    // node is never selected.
    sync().pendingSaveLifetimeMs = 0.0;
    save (user ("Late.quorvel").getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return userNode ("Late.quorvel").hasProperty (props::path); }, liveDeadline));
    EXPECT_FALSE ((bool) userNode ("Late.quorvel")[props::isSelected]);
    EXPECT_EQ (sync().getPendingSaveFile(), juce::File());
}

TEST_F (SaveFixture, ASaveOutsideThePresetFoldersWaitsForNoNode)
{
    // Outside the watched folders: nothing appears, the pending save waits.
    TempFolder elsewhere;
    // The name still changes, but no node will come to select, so the pending file stays set.
    save (elsewhere.file ("Out.quorvel").getFullPathName());
    EXPECT_EQ (presetName(), "Out");
    EXPECT_EQ (sync().getPendingSaveFile(), elsewhere.file ("Out.quorvel"));
}
