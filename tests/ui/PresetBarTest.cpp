/*
 * Tests the preset bar of the editor that PresetEditor builds over a preset tree. They check the
 * bar's button layout, stacking order and tooltips, and how next and previous move the tree's
 * selection and load presets. Other tests cover the name shown after load, init and save, and the
 * single popup client shared by the preset browser and the modulations overlay. The rest cover the
 * browser's size, the save dialog, repeated opening of editors with the browser open, and the
 * warning box shown when a save fails. Clicks go through the test window, so hit testing and popup
 * rules apply as they would for a user.
 */
#include "PresetBrowserTestSupport.h"
#include "presets/views/PresetPopup.h"
#include "ui/controls/ModulationsOverlay.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Box = juce::Rectangle<int>;
namespace props = zdm::properties;

namespace
{
// Depth-first search in child order for the first node marked selected. The root has no valid
// parent, so it is reported as "<root>". The result is empty when nothing is selected.
juce::String selectedName (const juce::ValueTree& node)
{
    if ((bool) node[props::isSelected])
        return node.getParent().isValid() ? node[props::name].toString() : juce::String ("<root>");
    for (const auto& child : node)
        if (auto found = selectedName (child); found.isNotEmpty())
            return found;
    return {};
}

// The content of the popup the bar's client holds, or null once the client has no live popup.
juce::Component* barPopup (PresetEditor& editor)
{
    auto& client = editor.main().getPresetSelector().getPopupClient();
    return client.exists() ? editor.editor->getContent (client.id) : nullptr;
}

// Clicks through the window at the target's centre, so whatever lies on top of the target receives
// the press.
void clickCentre (PresetEditor& editor, juce::Component& target)
{
    editor.window->click (target, target.getLocalBounds().getCentre().toFloat());
}
} // namespace

TEST (PresetBar, ButtonsSitInTheRowWithTheStatedNumbers)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();
    // Previous spans x 6 to 41, the name 41 to 399 and next 399 to 434. The 20-pixel icons start
    // at 434 and step by 26. Their y of 79 is 72 + (35-20)/2 with the half dropped.
    EXPECT_EQ (bar.getPreviousButton().getBounds(), Box (6, 72, 35, 35));
    EXPECT_EQ (bar.getPresetNameButton().getBounds(), Box (41, 72, 358, 35));
    EXPECT_EQ (bar.getNextButton().getBounds(), Box (399, 72, 35, 35));
    EXPECT_EQ (bar.getInitButton().getBounds(), Box (434, 79, 20, 20));
    EXPECT_EQ (bar.getSaveButton().getBounds(), Box (460, 79, 20, 20));
    EXPECT_EQ (bar.getModulationsButton().getBounds(), Box (486, 79, 20, 20));

    // Stacked after the tooltip line, in the order previous, next, name, save, init, overlay.
    auto& main = editor.main();
    // The bar's buttons must follow the tooltip label directly in the main component's child list,
    // one index apart.
    const auto first = main.getIndexOfChildComponent (&main.getTooltipLabel()) + 1;
    const juce::Component* order[] = { &bar.getPreviousButton(), &bar.getNextButton(), &bar.getPresetNameButton(),
                                       &bar.getSaveButton(), &bar.getInitButton(), &bar.getModulationsButton() };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (main.getIndexOfChildComponent (order[i]), first + i) << i;

    const struct
    {
        juce::Component* button;
        const char* tooltip;
    } tips[] = { { &bar.getInitButton(), "Load init preset" },
                 { &bar.getSaveButton(), "Save current configuration as a preset" },
                 { &bar.getModulationsButton(), "View all assigned modulations" } };
    for (const auto& tip : tips)
    {
        // Hovering each icon button must put its tooltip text into the tooltip label.
        editor.window->move (*tip.button, { 5.0f, 5.0f });
        EXPECT_EQ (main.getTooltipLabel().getText(), tip.tooltip);
    }
    editor.window->saveScreenshot ("preset-bar");
}

TEST (PresetBar, NextAndPreviousWalkThePresets)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();
    auto& next = bar.getNextButton();
    auto& previous = bar.getPreviousButton();
    auto bass = findNamed (editor.tree, "Bass");

    // A fresh tree: the first preset loads and its folder opens on the way.
    clickCentre (editor, next);
    // The first next on a fresh tree selects "one", loads it (its mix value is 0.25) and opens the
    // Bass folder that holds it.
    EXPECT_EQ (selectedName (editor.tree), "one");
    EXPECT_EQ (editor.presetName(), "one");
    EXPECT_TRUE (zdm::DirectoryModel::isOpen (bass));
    EXPECT_NEAR (editor.mixParameter()->getValue(), 0.25f, 1e-6f);
    EXPECT_EQ (bar.getPresetNameButton().getButtonText(), "one");

    // Each press checks the selected node and the loaded preset name separately. Selecting a
    // folder or the root loads nothing, so the name stays at the last preset loaded.
    const struct
    {
        bool forward;
        const char* selected;
        const char* name;
    } presses[] = {
        { true, "two", "two" },
        { true, "lead", "lead" },
        // The empty user folder at the end of the root is where next stops.
        { true, "User Presets", "lead" },
        { true, "User Presets", "lead" },
        { false, "lead", "lead" },
        { false, "two", "two" },
        { false, "one", "one" },
        // From the first file of the first folder: the folder, then the root; nothing loads.
        { false, "<root>", "one" },
        { false, "<root>", "one" },
        { true, "one", "one" },
    };
    for (const auto& press : presses)
    {
        clickCentre (editor, press.forward ? next : previous);
        EXPECT_EQ (selectedName (editor.tree), press.selected);
        EXPECT_EQ (editor.presetName(), press.name);
    }

    // Previous never enters a closed folder: from lead it passes over Bass to the root.
    zdm::requestSelection (findNamed (editor.tree, "lead"));
    zdm::DirectoryModel::setOpen (bass, false);
    clickCentre (editor, previous);
    EXPECT_EQ (selectedName (editor.tree), "<root>");
}

TEST (PresetBar, WithoutFactoryPresetsNextWalksIntoTheUserFolder)
{
    // PresetEditor(false) builds the editor without the factory presets. The user file only joins
    // the tree once the folder is scanned again, so the test waits for it.
    PresetEditor editor (false);
    writePreset (qvl::PresetModel::getUserPresetDirectory().getChildFile ("Mine.quorvel"), "0.3");
    ASSERT_TRUE (pumpUntil ([&] { return findNamed (editor.tree, "Mine").isValid(); }));
    clickCentre (editor, editor.main().getPresetSelector().getNextButton());
    EXPECT_EQ (editor.presetName(), "Mine");
}

TEST (PresetBar, TheNameFollowsLoadSaveAndInit)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();
    zdm::requestSelection (findNamed (editor.tree, "lead"));
    EXPECT_EQ (bar.getPresetNameButton().getButtonText(), "lead");

    clickCentre (editor, bar.getInitButton());
    EXPECT_EQ (bar.getPresetNameButton().getButtonText(), "init");

    const auto target = qvl::PresetModel::getUserPresetDirectory().getChildFile ("Saved.quorvel");
    // Setting this property triggers the save. The file exists straight after, and the bar shows
    // the file name without its extension.
    editor.tree.setProperty (qvl::properties::requestSaveToPath, target.getFullPathName(), nullptr);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (bar.getPresetNameButton().getButtonText(), "Saved");

    // A saved preset shows in the tree; the bar keeps a sound place when its node goes.
    ASSERT_TRUE (pumpUntil ([&] { return findNamed (editor.tree, "Saved").isValid(); }));
    zdm::requestSelection (findNamed (editor.tree, "Saved"));
    // Deleting the file removes its node from the tree while it is still selected. Previous must
    // still end on some selected node.
    target.deleteFile();
    ASSERT_TRUE (pumpUntil ([&] { return ! findNamed (editor.tree, "Saved").isValid(); }));
    clickCentre (editor, bar.getPreviousButton());
    EXPECT_NE (selectedName (editor.tree), "");
}

TEST (PresetBar, BrowserAndOverlayShareOnePopup)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();

    clickCentre (editor, bar.getPresetNameButton());
    auto* browser = dynamic_cast<qvl::PresetPopup*> (barPopup (editor));
    ASSERT_NE (browser, nullptr);
    // The browser fills the 1000 by 657 editor less 50 on each side, which gives 900 by 557.
    EXPECT_EQ (browser->getBounds(), Box (50, 50, 900, 557));
    EXPECT_TRUE (browser->getTreeView().hasKeyboardFocus (false));
    waitForRefresh();
    editor.window->saveScreenshot ("preset-bar-browser-open");

    // The name button again does nothing while the browser is open.
    bar.openPresetBrowser();
    EXPECT_EQ (barPopup (editor), browser);

    // The browser lies over the overlay button: a real press there stays in the browser. The
    // button's own handler only closes the browser.
    editor.window->click (*browser, browser->getLocalPoint (&bar.getModulationsButton(), juce::Point<float> (10.0f, 10.0f)));
    flushMessages();
    EXPECT_EQ (barPopup (editor), browser);
    bar.getModulationsButton().onClick();
    flushMessages(); // the deferred removal of the browser
    EXPECT_EQ (barPopup (editor), nullptr);

    // The overlay covers the whole editor and says so in the tooltip line.
    clickCentre (editor, bar.getModulationsButton());
    auto* overlay = dynamic_cast<qvl::ModulationsOverlay*> (barPopup (editor));
    ASSERT_NE (overlay, nullptr);
    // The overlay takes the editor's full bounds through the same client, in place of the browser.
    EXPECT_EQ (overlay->getBounds(), Box (0, 0, 1000, 657));
    EXPECT_EQ (editor.main().getTooltipLabel().getText(), "Showing all assigned modulations");
    waitForRefresh();
    editor.window->saveScreenshot ("preset-bar-overlay");

    // The name button while the overlay is open does nothing.
    bar.openPresetBrowser();
    EXPECT_EQ (barPopup (editor), overlay);
}

TEST (PresetBar, BrowserSizeFollowsTheEditor)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();
    editor.main().setSize (90, 150);
    bar.openPresetBrowser();
    auto* browser = barPopup (editor);
    ASSERT_NE (browser, nullptr);
    // With main at 90 by 150, the 50-pixel margins leave a height of 50. The width stops at 0
    // instead of going to -10.
    EXPECT_EQ (browser->getWidth(), 0);
    EXPECT_EQ (browser->getHeight(), 50);
}

TEST (PresetBar, BarAndBrowserKeepSeparateSaveDialogs)
{
    PresetEditor editor;
    auto& bar = editor.main().getPresetSelector();
    clickCentre (editor, bar.getSaveButton());
    // The chooser opens asynchronously, so the test waits for a modal component before checking
    // the bar's chooser.
    pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; });
    ASSERT_NE (bar.getFileChooser(), nullptr);
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The dialog offers "New Preset.quorvel" in the user folder.
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (modal, nullptr);
    juce::FileBrowserComponent* files = nullptr;
    // Depth-first walk of the modal's component tree. It keeps the last FileBrowserComponent
    // found.
    std::function<void (juce::Component&)> search = [&] (juce::Component& c)
    {
        if (auto* f = dynamic_cast<juce::FileBrowserComponent*> (&c))
            files = f;
        for (auto* child : c.getChildren())
            search (*child);
    };
    search (*modal);
    ASSERT_NE (files, nullptr);
    EXPECT_EQ (files->getSelectedFile (0), qvl::PresetModel::getUserPresetDirectory().getChildFile ("New Preset.quorvel"));

    // Dropping the chooser without a choice must leave no save request on the tree.
    bar.getFileChooser().reset();
    flushMessages();
    EXPECT_FALSE (editor.tree.hasProperty (qvl::properties::requestSaveToPath));
}

TEST (PresetBar, OpeningAndClosingTheEditorWithTheBrowserOpenLeavesNothingBehind)
{
    PresetEditor editor;
    // Each round opens a second editor on the same processor and opens its browser. The editor is
    // then destroyed with the popup still open. Flushing only every tenth round lets deferred
    // removals run both before and after their editors are gone.
    for (int round = 0; round < 50; ++round)
    {
        auto another = openEditor (editor.processor);
        HostFrame frame (*another);
        another->getMainEditor()->getPresetSelector().openPresetBrowser();
        if (round == 0)
            ASSERT_NE (another->getMainEditor()->getPresetSelector().getPopupClient().id, 0);
        if (round % 10 == 0)
            flushMessages();
    }
    flushMessages();
    // Only the fixture's own editor may still be counted as open.
    EXPECT_EQ (editor.processor.openEditorCount.load(), 1);
}

// A save that fails shows its message box with the warning icon whole inside the box.
TEST (PresetBar, AFailedSaveShowsItsBoxWithTheWholeIcon)
{
    PresetEditor editor;
    // A path below a regular file: its folder can never be made.
    const auto blocker = juce::File::createTempFile ("blocker");
    blocker.replaceWithText ("x");
    const auto path = blocker.getChildFile ("Keep.quorvel").getFullPathName();

    editor.editor->getPresetTree().setProperty (qvl::properties::requestSaveToPath, path, nullptr);
    juce::AlertWindow* box = nullptr;
    // Polls until the current modal component is an alert window, keeping it in box.
    ASSERT_TRUE (pumpUntil ([&] { return (box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; }));
    EXPECT_EQ (box->getName(), "Failed to save preset.");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (box->isOnDesktop());

    // The icon's pixels: the warning red, well apart from the grey box and its white text.
    const auto picture = box->createComponentSnapshot (box->getLocalBounds());
    artefactFolder().getChildFile ("save-failed-box.png").deleteFile();
    juce::FileOutputStream out (artefactFolder().getChildFile ("save-failed-box.png"));
    juce::PNGImageFormat().writeImageToStream (picture, out);

    juce::Rectangle<int> icon;
    // Bounding box of every pixel whose red beats both green and blue by more than 40.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto c = juce::Colour (pixelAt (picture, x, y)); c.getRed() > c.getGreen() + 40 && c.getRed() > c.getBlue() + 40)
                icon = icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : icon.getUnion ({ x, y, 1, 1 });

    // The icon must lie at least 3 pixels inside the box, be at least 40 by 35, and be close to
    // square.
    const auto inside = box->getLocalBounds().reduced (3);
    EXPECT_TRUE (inside.contains (icon)) << icon.toString() << " in " << box->getLocalBounds().toString();
    EXPECT_GE (icon.getWidth(), 40);
    EXPECT_GE (icon.getHeight(), 35);
    EXPECT_NEAR (icon.getWidth(), icon.getHeight(), 4);

    // Clicking the box's text buttons dismisses it. The test then waits until nothing is modal
    // before removing the temporary file.
    for (auto* child : box->getChildren())
        if (auto* ok = dynamic_cast<juce::TextButton*> (child))
            ok->triggerClick();
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    blocker.deleteFile();
}
