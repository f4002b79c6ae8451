/*
 * Checks the editor's settings store: where its file lives by default, that reading a missing file
 * creates nothing, that each write reaches disk at once while keeping keys other settings objects
 * wrote, that the plain XML property format is read, and that hostile or broken files read as
 * empty. Every test but the first redirects the store through a SettingsFolder, whose constructor
 * points qvl::settings at a file inside a fresh temporary folder and whose destructor restores the
 * default and deletes that folder. This keeps the user's real settings out of reach.
 */
#include "ui/editor/models/SettingsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// scaleKey and themeKey must match the name attributes that the format tests write into their XML
// by hand.
const juce::Identifier scaleKey ("Scale");
const juce::Identifier themeKey ("ThemeColour");
const juce::Identifier lfoKey ("LfoEditorExpanded");

// Points the settings file into a fresh folder for one test.
struct SettingsFolder
{
    SettingsFolder()
    {
        // Only the temporary folder is created, not the child folder that holds the file, so the
        // missing-file test can check that reading leaves even that folder uncreated.
        folder.createDirectory();
        qvl::settings::setFileForTesting (file);
    }

    ~SettingsFolder()
    {
        // An empty file restores the default location, so later tests are not left pointed at a
        // deleted folder.
        qvl::settings::setFileForTesting ({});
        folder.deleteRecursively();
    }

    // createTempFile gives a unique path that does not exist yet, and the constructor makes it a
    // directory. The members initialise in declaration order, so folder is set before file, which
    // is built from it.
    juce::File folder = juce::File::createTempFile ("settings");
    juce::File file = folder.getChildFile ("ZuvoAudio").getChildFile ("quorvel.settings");
};
} // namespace

TEST (SettingsFile, LivesInTheUserApplicationDataFolder)
{
    // Clears any override first, so that getFile reports the default. The storage parameters of a
    // newly created settings object must name that same path.
    qvl::settings::setFileForTesting ({});
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("ZuvoAudio/quorvel.settings");
    EXPECT_EQ (qvl::settings::getFile(), expected);
    EXPECT_EQ (qvl::createSettings()->getStorageParameters().getDefaultFile(), expected);
}

TEST (SettingsFile, MissingFileReadsEmptyAndReadingWritesNothing)
{
    SettingsFolder settings;
    auto properties = qvl::createSettings();

    EXPECT_TRUE (qvl::readSetting (*properties, scaleKey).isVoid());
    // Destroying the properties object is where a pending save would happen, so the file and its
    // folder must still be absent after the reset.
    properties.reset();
    EXPECT_FALSE (settings.file.exists());
    EXPECT_FALSE (settings.file.getParentDirectory().exists());
}

TEST (SettingsFile, EachWriteIsOnDiskAtOnceAndKeepsTheOtherKeys)
{
    SettingsFolder settings;
    auto first = qvl::createSettings();
    auto second = qvl::createSettings();

    // Two editors, each with its own settings object, change different keys.
    ASSERT_TRUE (qvl::writeSetting (*first, scaleKey, "1.5"));
    // The second object writes without having seen the first object's change.
    ASSERT_TRUE (qvl::writeSetting (*second, themeKey, "ff8e6b90"));
    ASSERT_TRUE (qvl::writeSetting (*first, lfoKey, "1"));

    // A third object created after the writes can only learn the values from disk. Finding all
    // three shows that each write reached the file at once, and that the second object's write did
    // not drop the first object's Scale.
    auto third = qvl::createSettings();
    EXPECT_EQ (qvl::readSetting (*third, scaleKey), juce::var ("1.5"));
    EXPECT_EQ (qvl::readSetting (*third, themeKey), juce::var ("ff8e6b90"));
    EXPECT_EQ (qvl::readSetting (*third, lfoKey), juce::var ("1"));
    // A key that was never written reads as void, not as an empty string.
    EXPECT_TRUE (qvl::readSetting (*third, juce::Identifier ("TransformEditorExpanded")).isVoid());

    // Keys are case sensitive and an empty text reads as missing.
    EXPECT_TRUE (qvl::readSetting (*third, juce::Identifier ("scale")).isVoid());
    // Writing an empty text still reports success, yet the key then reads as missing.
    ASSERT_TRUE (qvl::writeSetting (*third, scaleKey, ""));
    EXPECT_TRUE (qvl::readSetting (*third, scaleKey).isVoid());
}

TEST (SettingsFile, ReadsTheFormatJuceWrites)
{
    SettingsFolder settings;
    // The parent folder is made by hand because the file is written directly here, not through
    // writeSetting.
    settings.file.getParentDirectory().createDirectory();
    // The layout that is read: a PROPERTIES root with VALUE elements carrying name and val
    // attributes.
    settings.file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                   "  <VALUE name=\"Scale\" val=\"1.25\"/>\n  <VALUE name=\"ThemeColour\" val=\"ff425c7f\"/>\n"
                                   "</PROPERTIES>\n");
    auto properties = qvl::createSettings();
    EXPECT_EQ (qvl::readSetting (*properties, scaleKey), juce::var ("1.25"));
    EXPECT_EQ (qvl::readSetting (*properties, themeKey), juce::var ("ff425c7f"));
}

TEST (SettingsFile, HostileFilesReadAsEmptyAndTheNextChangeReplacesThem)
{
    // make turns the settings path into one kind of hostile file. replacedByWrite says whether the
    // next write is expected to succeed and leave a plain file there.
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        bool replacedByWrite;
    };

    // A well-formed start holding a Scale value. The cases built on it show that a readable prefix
    // is not enough for its value to be read.
    const auto validPrefix = juce::String ("<PROPERTIES><VALUE name=\"Scale\" val=\"1.5\"/>");

    const std::vector<Case> cases {
        { "fifo", [] (const juce::File& f) { ASSERT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, true },
        { "link loop", [] (const juce::File& f) { ASSERT_EQ (::symlink (f.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0); }, true },
        { "folder", [] (const juce::File& f) { f.getChildFile ("kept").create(); }, false },
        { "oversize", [validPrefix] (const juce::File& f) {
              // Over 70000 bytes of comment make the file large while its XML stays well formed,
              // with a valid Scale entry. The case still expects Scale to read as void.
              f.replaceWithText (validPrefix + "<!--" + juce::String::repeatedString ("x", 70000) + "--></PROPERTIES>"); }, true },
        { "entity expansion", [] (const juce::File& f) {
              // Entity b expands to four copies of a. The Scale value built from it must not be
              // read.
              f.replaceWithText ("<!DOCTYPE p [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                 "<PROPERTIES><VALUE name=\"Scale\" val=\"&b;\"/></PROPERTIES>"); }, true },
        { "unclosed", [validPrefix] (const juce::File& f) { f.replaceWithText (validPrefix); }, true },
        { "deep nesting", [] (const juce::File& f) {
              // 5000 nested, unclosed a elements inside the root.
              f.replaceWithText ("<PROPERTIES>" + juce::String::repeatedString ("<a>", 5000) + "</PROPERTIES>"); }, true },
        { "binary", [] (const juce::File& f) { const char bytes[] = { '<', 'P', 0, (char) 0xff, '>' }; f.replaceWithData (bytes, sizeof (bytes)); }, true },
        { "other root", [] (const juce::File& f) { f.replaceWithText ("<state><VALUE name=\"Scale\" val=\"1.5\"/></state>"); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SettingsFolder settings;
        settings.file.getParentDirectory().createDirectory();
        // A directory must stand at the settings path before make can put the kept file inside it.
        if (std::string (c.name) == "folder")
            settings.file.createDirectory();
        c.make (settings.file);

        auto properties = qvl::createSettings();
        EXPECT_TRUE (qvl::readSetting (*properties, scaleKey).isVoid());

        // writeSetting returns whether the write went through. In the folder case it fails, and
        // the folder and its content stay.
        EXPECT_EQ (qvl::writeSetting (*properties, themeKey, "ff2b4f32"), c.replacedByWrite);
        if (c.replacedByWrite)
        {
            EXPECT_TRUE (settings.file.existsAsFile());
            // After a fifo or a link loop is replaced, the path must hold a plain file, not a
            // link.
            EXPECT_FALSE (settings.file.isSymbolicLink());
            EXPECT_EQ (qvl::readSetting (*properties, themeKey), juce::var ("ff2b4f32"));
            // Only the new theme value is present. Nothing from the hostile file, Scale included,
            // carries over.
            EXPECT_TRUE (qvl::readSetting (*properties, scaleKey).isVoid());
        }
        else
        {
            EXPECT_TRUE (settings.file.getChildFile ("kept").existsAsFile());
        }
    }
}

TEST (SettingsFile, ALinkToARealSettingsFileIsFollowed)
{
    SettingsFolder settings;
    settings.file.getParentDirectory().createDirectory();
    const auto target = settings.folder.getChildFile ("dotfiles.settings");
    target.replaceWithText ("<PROPERTIES><VALUE name=\"Scale\" val=\"0.75\"/></PROPERTIES>");
    // The settings path is a link to a readable file elsewhere. Unlike the link loop, this link is
    // followed and its value is read.
    ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), settings.file.getFullPathName().toRawUTF8()), 0);

    auto properties = qvl::createSettings();
    EXPECT_EQ (qvl::readSetting (*properties, scaleKey), juce::var ("0.75"));
}
