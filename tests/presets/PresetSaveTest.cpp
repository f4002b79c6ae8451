#include "PresetSystemFixture.h"

#include "presets/PresetFiles.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvel::test;
namespace props = zdm::properties;

namespace
{
void setMix (QuorvelAudioProcessor& p, float value) { p.getParameter (juce::Identifier ("Mix"))->setValue (value); }
float mixOf (QuorvelAudioProcessor& p) { return p.getParameter (juce::Identifier ("Mix"))->getValue(); }

struct SaveFixture : PresetSystemFixture
{
    void SetUp() override
    {
        build();
        sync().showMessageBox = [this] (const juce::MessageBoxOptions& box) { boxes.push_back (box); };
    }

    void save (const juce::String& path) { tree.setProperty (qvl::properties::requestSaveToPath, path, nullptr); }

    std::vector<juce::MessageBoxOptions> boxes;
};
} // namespace

TEST_F (SaveFixture, ASavedPresetAppearsIsSelectedAndLoads)
{
    setMix (*processor, 0.25f);
    save (user ("Mine.quorvel").getFullPathName());

    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestSaveToPath));
    EXPECT_EQ (presetName(), "Mine");
    EXPECT_EQ (readBytes (user ("Mine.quorvel")), state());
    EXPECT_FALSE (qvl::PresetFiles::partialFileFor (user ("Mine.quorvel")).exists());

    ASSERT_TRUE (pumpUntil ([&] { return (bool) userNode ("Mine.quorvel")[props::isSelected]; }, std::chrono::milliseconds (1000)));
    EXPECT_EQ (sync().getPendingSaveFile(), juce::File());
    EXPECT_FLOAT_EQ (mixOf (*processor), 0.25f);
    EXPECT_TRUE (boxes.empty());

    // Saving over the selected preset: its node is made anew, selected and loaded.
    const auto oldNode = userNode ("Mine.quorvel");
    setMix (*processor, 0.75f);
    save (user ("Mine.quorvel").getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] {
        auto node = userNode ("Mine.quorvel");
        return node.isValid() && node != oldNode && (bool) node[props::isSelected];
    }, std::chrono::milliseconds (1000)));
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
    const auto pending = sync().getPendingSaveFile();
    ASSERT_EQ (pending, user ("First.quorvel"));

    // The disk fills up half-way through the write.
    sync().writeBytes = [] (int fd, const void* data, size_t size) {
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
    const juce::StringArray paths { "relative.quorvel", user ("Folder.quorvel").getFullPathName(),
                                    user ("no/such/folder/x.quorvel").getFullPathName() };
    for (const auto& path : paths)
    {
        boxes.clear();
        save (path);
        EXPECT_EQ (boxes.size(), 1u) << path;
        EXPECT_EQ (presetName(), "init") << path;
    }
    EXPECT_TRUE (user ("Folder.quorvel").isDirectory());

    // An empty path writes nothing and says nothing.
    boxes.clear();
    save ("");
    EXPECT_TRUE (boxes.empty());
    EXPECT_FALSE (tree.hasProperty (qvl::properties::requestSaveToPath));
}

TEST_F (SaveFixture, AReadOnlyFolderKeepsItsFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold for root";

    writeText (user ("Locked/Keep.quorvel"), mixPreset ("0.5"));
    ::chmod (user ("Locked").getFullPathName().toRawUTF8(), 0555);
    save (user ("Locked/Keep.quorvel").getFullPathName());
    ::chmod (user ("Locked").getFullPathName().toRawUTF8(), 0755);

    EXPECT_EQ (readBytes (user ("Locked/Keep.quorvel")), mixPreset ("0.5"));
    EXPECT_EQ (boxes.size(), 1u);
    EXPECT_EQ (presetName(), "init");
}

TEST_F (SaveFixture, ASavedFileWhoseNodeComesTooLateIsNotSelected)
{
    sync().pendingSaveLifetimeMs = 0.0;
    save (user ("Late.quorvel").getFullPathName());
    ASSERT_TRUE (pumpUntil ([&] { return userNode ("Late.quorvel").hasProperty (props::path); }, std::chrono::milliseconds (1000)));
    EXPECT_FALSE ((bool) userNode ("Late.quorvel")[props::isSelected]);
    EXPECT_EQ (sync().getPendingSaveFile(), juce::File());
}

TEST_F (SaveFixture, ASaveOutsideThePresetFoldersWaitsForNoNode)
{
    // Outside the watched folders: nothing appears, the pending save waits.
    TempFolder elsewhere;
    save (elsewhere.file ("Out.quorvel").getFullPathName());
    EXPECT_EQ (presetName(), "Out");
    EXPECT_EQ (sync().getPendingSaveFile(), elsewhere.file ("Out.quorvel"));
}
