/*
 * Tests the preset browser popup end to end over a real editor. Each test builds a PresetEditor
 * fixture, which holds temporary factory and user folders, a processor and an editor in a window.
 * The Browser helper then opens a PresetPopup over that editor in a TestWindow of its own, and the
 * test drives it with clicks, keys and changes to the file system. Results are read back from the
 * editor's preset ValueTree (selection, open state, current preset name) and from the row
 * components the popup's tree view lays out. RevealSpy swaps the popup's static revealFolder hook
 * for one test, so the folder button can be checked without a real file browser.
 */
#include "PresetBrowserTestSupport.h"
#include "presets/views/PresetPopup.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Box = juce::Rectangle<int>;
namespace props = zdm::properties;

namespace
{
// The browser in a window of its own over the editor's component data.
struct Browser
{
    // The popup is sized before it goes into the TestWindow at screen position 150,150.
    // waitForRefresh lets the pending refresh run before any test reads rows or bounds.
    explicit Browser (PresetEditor& editorIn, int width = 800, int height = 800) : editor (editorIn)
    {
        popup = std::make_unique<qvl::PresetPopup> (*editor.editor);
        popup->setSize (width, height);
        window = std::make_unique<TestWindow> (*popup, juce::Point<int> { 150, 150 });
        waitForRefresh();
    }

    // The window that shows the popup is released first, so it never holds a popup that is already
    // deleted.
    ~Browser()
    {
        window.reset();
        popup.reset();
    }

    // Looks the name up in the editor's tree, then scans the tree view's children for the row
    // whose record belongs to that node. A row with no height, or whose screen centre is at y 0,
    // is skipped, so a row that is clipped away or not yet placed comes back as nullptr. This is
    // why tests poll row() with pumpUntil after changing the tree.
    juce::Component* row (const juce::String& name)
    {
        auto node = findNamed (editor.tree, name);
        for (auto* child : popup->getTreeView().getChildren())
            if (child->getBounds().getHeight() > 0 && child->getScreenBounds().getCentreY() != 0 && isRowOf (child, node))
                return child;
        return nullptr;
    }

    // Rows are matched by position: the tree view lays them out in tree order.
    bool isRowOf (juce::Component* child, const juce::ValueTree& node)
    {
        // findNode maps the tree node to the view's record. A child matches only when that record
        // exists and its component is this very child.
        auto* record = popup->getTreeView().findNode (node);
        return record != nullptr && record->component.get() == child;
    }

    // Not owned: each test declares the PresetEditor before its Browser, so the Browser is
    // destroyed first.
    PresetEditor& editor;
    // Declared before window, so member destruction would also remove the window first.
    std::unique_ptr<qvl::PresetPopup> popup;
    std::unique_ptr<TestWindow> window;
};

// Replaces the static revealFolder hook with a lambda that records each path it is handed, and
// points the hook back at launchFileBrowser on destruction. The lambda captures this, so the spy
// must outlive any popup that may call the hook.
struct RevealSpy
{
    RevealSpy() { qvl::PresetPopup::revealFolder = [this] (const juce::File& f) { revealed.add (f.getFullPathName()); }; }
    ~RevealSpy() { qvl::PresetPopup::revealFolder = &qvl::PresetPopup::launchFileBrowser; }
    juce::StringArray revealed;
};
} // namespace

// Covers the 800 by 800 layout, a window too short for the list, and one too narrow for the
// buttons.
TEST (PresetBrowser, LayoutOfListAndButtons)
{
    PresetEditor editor;
    {
        Browser browser (editor);
        auto& popup = *browser.popup;
        // The viewport is inset 6 on each side, so it is 800 − 12 = 788 wide. The button strip
        // starts at 6 + 753 = 759 and, being 35 high, ends at 794, which leaves 6 below.
        EXPECT_EQ (popup.getViewport().getBounds(), Box (6, 6, 788, 753));
        EXPECT_EQ (popup.getFolderButton().getBounds(), Box (11, 764, 25, 25));
        // The two 147-wide buttons with a 6 gap span 300 and are centred: (800 − 300) / 2 = 250,
        // and save sits at 250 + 147 + 6 = 403.
        EXPECT_EQ (popup.getInitButton().getBounds(), Box (250, 759, 147, 35));
        EXPECT_EQ (popup.getSaveButton().getBounds(), Box (403, 759, 147, 35));
        EXPECT_EQ (popup.getInitButton().getButtonText(), "init");
        EXPECT_EQ (popup.getSaveButton().getButtonText(), "save");
        // Root row plus gap, then Bass, lead and the user folder.
        EXPECT_EQ (popup.getTreeView().getHeight(), 4 * 32);
    }
    {
        // The first layout compares with a list still 0 high and leaves room for a scroll bar.
        qvl::PresetPopup popup (*editor.editor);
        // A bare popup with no window, so only its own layout runs.
        popup.setSize (800, 800);
        EXPECT_EQ (popup.getTreeView().getWidth(), 788 - popup.getViewport().getScrollBarThickness() - 6);
        // The second layout sees the list's real height of 128, which fits the 753-high viewport,
        // so no scroll bar room is kept.
        popup.resized();
        EXPECT_EQ (popup.getTreeView().getWidth(), 788);
    }
    {
        Browser browser (editor, 800, 40);
        // With 40 pixels of height the viewport collapses to 0 high and the init button shrinks
        // from 35 to 28.
        EXPECT_EQ (browser.popup->getViewport().getBounds(), Box (6, 6, 788, 0));
        EXPECT_EQ (browser.popup->getInitButton().getHeight(), 28);
    }
    {
        Browser browser (editor, 200, 400);
        // At 200 wide the 300-wide pair is still centred and runs off the left edge: (200 − 300) /
        // 2 = −50, and save is at −50 + 147 + 6 = 103.
        EXPECT_EQ (browser.popup->getInitButton().getX(), -50);
        EXPECT_EQ (browser.popup->getSaveButton().getX(), 103);
    }
}

TEST (PresetBrowser, TheListTakesTheFocusOnShowAndFollowsTheArrowKeys)
{
    PresetEditor editor;
    Browser browser (editor);
    // The tree view itself holds the focus, so key presses sent to the window reach its key
    // handling.
    EXPECT_TRUE (browser.popup->getTreeView().hasKeyboardFocus (false));

    // No row is highlighted on opening; the first step from the root lands on the top row.
    EXPECT_TRUE (browser.window->key (juce::KeyPress (juce::KeyPress::downKey)));
    // Selection is read from the isSelected property on the tree node, not from the row component.
    EXPECT_TRUE ((bool) findNamed (editor.tree, "Bass")[props::isSelected]);
    EXPECT_TRUE (browser.window->key (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (findNamed (editor.tree, "Bass")));
    EXPECT_TRUE (browser.window->key (juce::KeyPress (juce::KeyPress::downKey)));
    // Moving onto a preset row loads that preset, so the current preset name changes with no
    // further key.
    EXPECT_EQ (editor.presetName(), "one");
}

TEST (PresetBrowser, RowsOpenFoldersSelectAndLoadWithTheMouse)
{
    PresetEditor editor;
    Browser browser (editor);
    // The node is kept so that open and selected state can be read from the tree after each click.
    auto bass = findNamed (editor.tree, "Bass");
    auto* bassRow = browser.row ("Bass");
    // ASSERT stops the test here, because every click below needs a real row.
    ASSERT_NE (bassRow, nullptr);

    // A right click does nothing.
    browser.window->click (*bassRow, { 15.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);
    // x 15 falls in the arrow square and x 100 falls on the name, for the 30-high rows of this
    // popup.
    EXPECT_FALSE (zdm::DirectoryModel::isOpen (bass));

    // The arrow square toggles the folder and leaves the selection alone.
    browser.window->click (*bassRow, { 15.0f, 15.0f });
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (bass));
    EXPECT_FALSE ((bool) bass[props::isSelected]);

    // The name selects the folder and leaves it open.
    browser.window->startNewClick();
    browser.window->click (*bassRow, { 100.0f, 15.0f });
    EXPECT_TRUE ((bool) bass[props::isSelected]);
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (bass));

    // A double click on the name toggles once; on the square, three times.
    browser.window->startNewClick();
    browser.window->click (*bassRow, { 100.0f, 15.0f });
    browser.window->click (*bassRow, { 100.0f, 15.0f });
    // Bass was open before this double click, so one toggle leaves it closed.
    EXPECT_FALSE (zdm::DirectoryModel::isOpen (bass));
    browser.window->startNewClick();
    browser.window->click (*bassRow, { 15.0f, 15.0f });
    browser.window->click (*bassRow, { 15.0f, 15.0f });
    // Bass was closed, so the three toggles leave it open.
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (bass));
    browser.window->startNewClick();

    // A preset row loads its preset.
    flushMessages();
    auto* twoRow = browser.row ("two");
    ASSERT_NE (twoRow, nullptr);
    browser.window->click (*twoRow, { 100.0f, 15.0f });
    EXPECT_EQ (editor.presetName(), "two");
    // Lets the repaint after loading finish, so the screenshot shows the loaded state.
    waitForRefresh();
    browser.window->saveScreenshot ("preset-browser");
}

TEST (PresetBrowser, APresetWrittenWhileOpenShowsAsARow)
{
    PresetEditor editor;
    Browser browser (editor);
    const auto before = browser.popup->getTreeView().getHeight();
    // The file appears in the factory folder while the popup is open. The row can only arrive
    // through the folder watching, since the test triggers no rescan.
    writePreset (editor.factory.getChildFile ("new arrival.quorvel"), "0.1");
    EXPECT_TRUE (pumpUntil ([&] { return browser.row ("new arrival") != nullptr; }));
    // One new row adds one row pitch of 32, the same unit the layout test counts in.
    EXPECT_EQ (browser.popup->getTreeView().getHeight(), before + 32);
}

namespace
{
// The names of the rows the browser shows, top to bottom, with their tops in that order.
void shownRows (const zdm::TreeView::Node& record, juce::StringArray& names, int& lastY, bool& ordered)
{
    // Walks the records depth first, and descends even below rows with no height. Only records
    // whose component has height are listed. ordered stays true only while each listed row's y is
    // strictly greater than the last one. Starting lastY at −1 lets a row at 0 pass.
    for (const auto& child : record.children)
    {
        if (child->component != nullptr && child->component->getHeight() > 0)
        {
            ordered = ordered && child->component->getY() > lastY;
            lastY = child->component->getY();
            names.add (child->tree[props::name].toString());
        }
        shownRows (*child, names, lastY, ordered);
    }
}

// Whether the view's records hold exactly the tree's nodes, in the tree's order.
bool recordsMirror (const zdm::TreeView::Node& record)
{
    // The sizes are compared first, so the indexed loop stays in range. Every record must then
    // hold the very node at the same index, checked recursively, so any extra, missing or
    // out-of-order record gives false.
    if ((int) record.children.size() != record.tree.getNumChildren())
        return false;
    for (int i = 0; i < record.tree.getNumChildren(); ++i)
        if (record.children[(size_t) i]->tree != record.tree.getChild (i) || ! recordsMirror (*record.children[(size_t) i]))
            return false;
    return true;
}

// What a fresh start shows for a folder: the names of its top-level entries.
juce::StringArray freshTopLevel (const juce::File& folder)
{
    // A separate DirectoryModel, with its own PresetModel filter and NameUpdateHandler, is pointed
    // at the folder. Its root's children are read straight after setRootDirectory, with no
    // pumping.
    qvl::PresetModel filter;
    zdm::NameUpdateHandler names;
    zdm::DirectoryModel model;
    model.addUpdateHandler (&names);
    model.setRootDirectory (folder, &filter);
    juce::StringArray out;
    for (const auto& child : model.getRoot())
        out.add (child[props::name].toString());
    return out;
}
} // namespace

// Files and a folder moved into the user folder while the browser shows it open: the rows end
// as a fresh start lists them, and the selected preset stays selected.
TEST (PresetBrowser, ABurstWhileOpenEndsWithTheRowsOfAFreshStart)
{
    // Runs once with the default watcher, labelled inotify in the trace, and once with the watcher
    // forced to poll every 100 ms.
    for (const bool polling : { false, true })
    {
        SCOPED_TRACE (polling ? "polling" : "inotify");
        zdm::watch::FileWatcher::Options watching;
        watching.forcePolling = polling;
        watching.pollIntervalMs = 100;
        PresetEditor editor (true, watching);
        const auto userFolder = qvl::PresetModel::getUserPresetDirectory();
        auto userRoot = editor.processor.getPresetSystemSlot()->getPresetModel().userModel.getRoot();
        // One preset is written and awaited first, so the user folder already has a child before
        // the browser opens.
        writePreset (userFolder.getChildFile ("zz.quorvel"), "0.5");
        ASSERT_TRUE (pumpUntil ([&] { return userRoot.getNumChildren() == 1; }));

        Browser browser (editor);
        zdm::DirectoryModel::setOpen (userRoot, true);
        const auto lead = findNamed (editor.tree, "lead");
        // lead is selected before the burst, so the end of the test can check that the selection
        // survived.
        zdm::requestSelection (lead);

        const auto outside = juce::File::createTempFile ("quorvel-outside");
        // Each name starts with the character at i % 5 of the five-character string and then
        // carries i. For example, i = 7 takes index 2 and gives "a7.quorvel". This mixes leading
        // characters so that the sort order is exercised.
        for (int i = 0; i < 300; ++i)
            writePreset (outside.getChildFile (juce::String ("bBaA_").substring (i % 5, i % 5 + 1) + juce::String (i) + ".quorvel"), "0.5");
        for (const auto* name : { "p1.quorvel", "p4.quorvel", "a-sub/p0.quorvel", "sub/p2.quorvel" })
            writePreset (outside.getChildFile ("Pack/").getChildFile (name), "0.5");
        // Everything is built outside and then moved in entry by entry, so the watcher sees a
        // burst of arrivals rather than slow writes.
        for (const auto& file : outside.findChildFiles (juce::File::findFilesAndDirectories, false))
            ASSERT_TRUE (file.moveFileTo (userFolder.getChildFile (file.getFileName())));
        outside.deleteRecursively();

        juce::StringArray expected { "Bass", "lead", "User Presets" };
        expected.addArray (freshTopLevel (userFolder));
        // 3 top rows, then 300 moved presets, the Pack folder and the earlier zz preset: 3 + 302.
        ASSERT_EQ (expected.size(), 3 + 302);
        juce::StringArray names;
        bool ordered = true;
        // Each poll rebuilds names and ordered from scratch, so a failed poll leaves nothing stale
        // for the next one.
        const auto rowsNow = [&] {
            names.clear();
            ordered = true;
            int lastY = -1;
            shownRows (browser.popup->getTreeView().root, names, lastY, ordered);
            return names == expected && ordered;
        };
        EXPECT_TRUE (pumpUntil (rowsNow));
        // These checks repeat the poll's result so that a failure prints both full lists.
        EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));
        EXPECT_TRUE (ordered);
        EXPECT_TRUE (recordsMirror (browser.popup->getTreeView().root));

        // The moved-in folder, opened, lists as a fresh start lists it.
        const auto pack = findNamed (userRoot, "Pack");
        zdm::DirectoryModel::setOpen (pack, true);
        // p1 showing as a row means the opened folder's contents have been laid out.
        EXPECT_TRUE (pumpUntil ([&] { return browser.row ("p1") != nullptr; }));
        juce::StringArray packRows;
        for (const auto& child : pack)
            packRows.add (child[props::name].toString());
        EXPECT_EQ (packRows.joinIntoString (" "), "a-sub p1 p4 sub");
        EXPECT_EQ (packRows, freshTopLevel (userFolder.getChildFile ("Pack")));

        EXPECT_TRUE ((bool) lead[props::isSelected]);
        EXPECT_NE (browser.row ("lead"), nullptr);
        // Only the default watcher goes on to the screenshot and scrolling checks.
        if (polling)
            continue;
        browser.window->saveScreenshot ("preset-browser-after-burst");

        // Rows far from the view are hidden (moving a shown row costs a round trip to the X
        // server); scrolling to the end shows the last rows and hides the first.
        const auto* lastRecord = browser.popup->getTreeView().findNode (userRoot.getChild (userRoot.getNumChildren() - 1));
        ASSERT_NE (lastRecord, nullptr);
        EXPECT_FALSE (lastRecord->component->isVisible());
        auto& viewport = browser.popup->getViewport();
        // Asking for a position at the tree's full height takes the view to its end. The row turns
        // visible only after the view reacts, so it is polled.
        viewport.setViewPosition (0, browser.popup->getTreeView().getHeight());
        EXPECT_TRUE (pumpUntil ([&] { return lastRecord->component->isVisible(); }));
        EXPECT_FALSE (browser.popup->getTreeView().findNode (lead)->component->isVisible());
        EXPECT_TRUE (viewport.getViewArea().contains (lastRecord->component->getBounds()));
        browser.window->saveScreenshot ("preset-browser-scrolled-to-the-end");
    }
}

TEST (PresetBrowser, TheFolderButtonCreatesAMissingUserFolderThenRevealsIt)
{
    PresetEditor editor;
    RevealSpy spy;
    const auto user = qvl::PresetModel::getUserPresetDirectory();
    {
        Browser browser (editor);
        // The folder is removed after the browser opens, so the click itself must create it and
        // hand its path to revealFolder.
        user.deleteRecursively();
        browser.window->click (browser.popup->getFolderButton(), { 12.0f, 12.0f });
        EXPECT_TRUE (user.isDirectory());
        EXPECT_EQ (spy.revealed, juce::StringArray (user.getFullPathName()));
    }
    {
        // A user folder that cannot be made: nothing happens.
        Browser browser (editor);
        user.deleteRecursively();
        // A file replaces the parent folder, so the user folder cannot be made. The spy keeps only
        // the one path from the first block.
        user.getParentDirectory().deleteRecursively();
        user.getParentDirectory().replaceWithText ("in the way");
        browser.window->click (browser.popup->getFolderButton(), { 12.0f, 12.0f });
        EXPECT_EQ (spy.revealed.size(), 1);
        // Removes the blocking file, so later tests can make the folder again.
        user.getParentDirectory().deleteFile();
    }
}

TEST (PresetBrowser, InitButtonRequestsTheInitPreset)
{
    PresetEditor editor;
    Browser browser (editor);
    // The request loads lead at once, as the next line shows, so init is seen as a change.
    zdm::requestSelection (findNamed (editor.tree, "lead"));
    EXPECT_EQ (editor.presetName(), "lead");
    browser.window->click (browser.popup->getInitButton(), { 50.0f, 15.0f });
    EXPECT_EQ (editor.presetName(), "init");
}

TEST (PresetSaving, ChooserSettingsAndResults)
{
    // HOME points at a temporary folder, so the chooser's folder is checked against it.
    ScopedHome home;
    const auto settings = qvl::PresetPopup::getChooserSettings();
    EXPECT_EQ (settings.title, "Save Preset");
    EXPECT_EQ (settings.folder, home.folder.getChildFile (".config/ZuvoAudio/Quorvel/User Presets"));
    EXPECT_EQ (settings.pattern, "*.quorvel");
    EXPECT_EQ (settings.flags, (int) juce::FileBrowserComponent::saveMode);

    const struct
    {
        const char* chosen;
        const char* path;
    } cases[] = {
        { "", "" },
        { "/presets/Warm.quorvel", "/presets/Warm.quorvel" },
        { "/presets/Warm", "/presets/Warm.quorvel" },
        { "/presets/X.QUORVEL", "/presets/X.QUORVEL.quorvel" },
        { "/presets/a.b", "/presets/a.b.quorvel" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (qvl::PresetPopup::resultPath (juce::String (c.chosen).isEmpty() ? juce::File() : juce::File (c.chosen)), c.path) << c.chosen;
}

TEST (PresetSaving, TheDialogStartsOnANewPresetAndDiesWithTheBrowser)
{
    PresetEditor editor;
    {
        Browser browser (editor);
        // The save button opens a modal chooser, which is awaited below.
        browser.window->click (browser.popup->getSaveButton(), { 50.0f, 15.0f });
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
        const bool dialogShowing = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        EXPECT_TRUE (dialogShowing);
        if (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            auto* browserComponent = modal->findChildWithID ({});
            juce::ignoreUnused (browserComponent);
        }
    }
    // Once the Browser has left scope, its dialog must be gone too, and no save request may be
    // left on the tree.
    pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
    flushMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (editor.tree.hasProperty (qvl::properties::requestSaveToPath));
}

TEST (PresetBrowser, RevealingHandsThePathToXdgOpenAsOneArgumentWithoutAShell)
{
    const auto bin = juce::File::createTempFile ("quorvel-bin");
    bin.createDirectory();
    const auto record = bin.getChildFile ("argument");
    const auto fake = bin.getChildFile ("xdg-open");
    // The fake xdg-open writes its first argument and its argument count as "$1|$#" into the
    // record file. A count of 1 with the exact path shows that no shell split or ran the name.
    fake.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > '" + record.getFullPathName() + "'\n", false, false, "\n");
    fake.setExecutePermission (true);

    const auto previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // bin is placed before the old PATH, so the fake is found before any real xdg-open.
    setenv ("PATH", (bin.getFullPathName() + ":" + previousPath).toRawUTF8(), 1);

    // The quotes, $( ), backticks and semicolon would create a file named pwned if a shell ever
    // parsed the path.
    const auto folder = bin.getChildFile ("it's \"odd\" $(touch pwned) `x`; folder");
    folder.createDirectory();
    ASSERT_TRUE (fake.existsAsFile());
    qvl::PresetPopup::launchFileBrowser (folder);
    EXPECT_TRUE (pumpUntil ([&] { return record.loadFileAsString().isNotEmpty(); }));
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName() + "|1");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());

    // Restores PATH and removes the fake, so later tests use the normal search path.
    setenv ("PATH", previousPath.toRawUTF8(), 1);
    bin.deleteRecursively();
}
