/*
 * Builds the preset browser popup: a tree view whose rows are PresetTreeViewItem components over
 * preset-tree nodes, scrolled inside a viewport, with folder, init and save buttons in a strip
 * below it. A click on a row either toggles a folder's openness or requests its selection, and
 * both changes come back to the row through its listener callbacks, which repaint it. The popup
 * listens to the preset tree and folds property changes into one asynchronous resized(), while the
 * tree view's onRelayout lays out at once and cancels any pending pass. Save and init go out as
 * request properties on the preset tree, and the folder button hands the user folder to the
 * replaceable revealFolder.
 */
#include "presets/views/PresetPopup.h"

#include "QuorvelResources.h"
#include "presets/PresetModel.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <sys/wait.h>
#include <unistd.h>

namespace props = zdm::properties;

namespace
{
// A node counts as a folder only when its fileType property equals zdm::folderNode.
bool isFolderNode (const juce::ValueTree& node) { return (int) node[props::fileType] == zdm::folderNode; }
} // namespace

// One row of the list; it keeps its node and learns of selection and openness changes through the
// TreeViewItemListener bound to that same node.
class PresetTreeViewItem : public juce::Component,
                           private zdm::TreeViewItemListener
{
public:
    explicit PresetTreeViewItem (juce::ValueTree nodeIn) : zdm::TreeViewItemListener (nodeIn), node (nodeIn) {}

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! e.mods.isLeftButtonDown())
            return;

        // The arrow zone is a square at the row's left whose side is the smaller of width and
        // height: a 400x30 row has x 0..29 as its arrow. A click there on a folder toggles it; a
        // click anywhere else, or on a file row, requests selection.
        const auto side = juce::jmin (getWidth(), getHeight());
        const auto inArrow = e.x >= 0 && e.x < side && e.y >= 0 && e.y < getHeight();
        if (isFolderNode (node) && inArrow)
            zdm::DirectoryModel::toggleOpen (node);
        else
            zdm::requestSelection (node);
    }

    // A double-click toggles a folder from anywhere on its row, not just from the arrow.
    void mouseDoubleClick (const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown() && isFolderNode (node))
            zdm::DirectoryModel::toggleOpen (node);
    }

    void paint (juce::Graphics& g) override
    {
        const auto side = juce::jmin (getWidth(), getHeight());
        // Selected rows are filled with the Normal theme colour at alpha 0xd9, hovered rows with
        // the colour halfway between the popup background and that fill, and all other rows with
        // the plain background.
        const auto c0 = qvl::findComponentColour (*this, qvl::ThemeColourId::Normal).withAlpha ((juce::uint8) 0xd9);

        if (selected)
            g.fillAll (c0);
        else if (isMouseOverOrDragging (true))
            g.fillAll (qvl::popupBackgroundColour.interpolatedWith (c0, 0.5f));
        else
            g.fillAll (qvl::popupBackgroundColour);

        // On a selected row the arrow and text switch to the Background colour so they stay
        // readable against the Normal-coloured fill.
        g.setColour (qvl::findComponentColour (*this, selected ? qvl::ThemeColourId::Background : qvl::ThemeColourId::Normal));

        if (isFolderNode (node))
        {
            // The triangle sits in the arrow square, inset by 10 pixels. On a 30-pixel row w = h =
            // 10, so it points down from (10,10)-(20,10) to a tip at (15,20); jmax keeps it from
            // turning inside out on rows under 20 pixels.
            const auto w = (float) juce::jmax (side - 20, 0);
            const auto h = (float) juce::jmax (getHeight() - 20, 0);
            juce::Path triangle;
            triangle.addTriangle (10.0f, 10.0f, 10.0f + w, 10.0f, 10.0f + w / 2.0f, 10.0f + h);

            // A closed folder turns the downward triangle a quarter turn about the square's centre
            // so that it points right; the saved state drops the transform before the text is
            // drawn.
            juce::Graphics::ScopedSaveState state (g);
            if (! zdm::DirectoryModel::isOpen (node))
                g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) side / 2.0f, (float) getHeight() / 2.0f));
            g.fillPath (triangle);
        }

        // The name fills the space right of the arrow square on one line, with a minimum scale of
        // 1.0, so it is never squashed.
        g.drawFittedText (node[props::name].toString(), side, 0, getWidth() - side, getHeight(), juce::Justification::left, 1, 1.0f);
    }

    bool isSelected() const noexcept { return selected; }

private:
    // The cached flag drives paint() and isSelected().
    void itemSelectionChanged (bool b) override
    {
        selected = b;
        repaint();
    }

    void itemOpennessChanged (bool) override { repaint(); }

    juce::ValueTree node;
    bool selected = false;
};

namespace qvl
{
PresetPopup::Impl::Impl()
{
    setWantsKeyboardFocus (true);
    // Rows are 30 pixels high, which gives the 10-pixel arrow in the example above.
    rowHeight = 30;
}

PresetPopup::Impl::~Impl()
{
    // Deregisters the listener that the PresetPopup constructor added to this component.
    removeKeyListener (&keyListener);
}

// Focus is tried from both hooks, because the view may become visible before or after it joins a
// showing hierarchy, and a grab only works once it is showing.
void PresetPopup::Impl::visibilityChanged() { grabFocusWhenShowing(); }
void PresetPopup::Impl::parentHierarchyChanged() { grabFocusWhenShowing(); }

void PresetPopup::Impl::grabFocusWhenShowing()
{
    if (isShowing())
        grabKeyboardFocus();
}

std::unique_ptr<juce::Component> PresetPopup::Impl::createItemComponent (juce::ValueTree node)
{
    return std::make_unique<PresetTreeViewItem> (node);
}

// showUserFolder only ever calls through this; assigning it changes what the folder button does.
std::function<void (const juce::File&)> PresetPopup::revealFolder = &PresetPopup::launchFileBrowser;

void PresetPopup::launchFileBrowser (const juce::File& folder)
{
    // The path is its own argument, so no shell sees it. The browser runs in a grandchild that
    // nobody waits for; the short-lived child is reaped at once. Only exec-safe calls run
    // after fork, so the program is looked up before.
    juce::String program;
    // PATH falls back to "/usr/bin:/bin" when it is unset. Relative entries give a default File,
    // which never exists, so they are skipped; the first absolute directory holding xdg-open wins,
    // and without one nothing launches.
    for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {}))
        if (auto candidate = juce::File::isAbsolutePath (dir) ? juce::File (dir).getChildFile ("xdg-open") : juce::File();
            candidate.existsAsFile())
        {
            program = candidate.getFullPathName();
            break;
        }
    if (program.isEmpty())
        return;

    // The strings are built before fork, so argv points at memory the child can use without
    // allocating.
    const auto programPath = program.toStdString();
    const auto path = folder.getFullPathName().toStdString();
    char* argv[] = { const_cast<char*> (programPath.c_str()), const_cast<char*> (path.c_str()), nullptr };

    // The child forks the grandchild that runs execv and then leaves at once through _exit, which
    // skips the parent's atexit handlers and stream flushing. A failed execv also ends in
    // _exit(0); a failed fork (-1) in the parent skips the wait.
    const auto child = fork();
    if (child == 0)
    {
        if (fork() == 0)
            execv (argv[0], argv);
        _exit (0);
    }
    if (child > 0)
    {
        int status = 0;
        // This blocks only until the short-lived child has exited, never for the browser itself.
        waitpid (child, &status, 0);
    }
}

PresetPopup::PresetPopup (IComponentData& data)
    : treeView (std::make_unique<Impl>()),
      viewport (juce::String()),
      presetTree (data.getPresetTree()),
      folderButton (QuorvelResources::folder_svg)
{
    treeView->setValueTree (data.getPresetTree());
    treeView->keyListener.selector.setValueTree (data.getPresetTree());
    treeView->addKeyListener (&treeView->keyListener);
    treeView->resized();
    // One layout per change: the list's new height lays the rows out with it.
    treeView->onRelayout = [this] {
        // Drops any layout queued by property changes, since this call lays out now.
        cancelPendingUpdate();
        resized();
    };

    presetTree.addListener (this);

    addAndMakeVisible (viewport);
    // false: the viewport does not own the tree view; the unique_ptr does, and the destructor
    // detaches it.
    viewport.setViewedComponent (treeView.get(), false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, findComponentColour (*this, ThemeColourId::Normal));

    folderButton.onClick = [this] { showUserFolder(); };
    addAndMakeVisible (folderButton);

    saveButton.setButtonText ("save");
    // fileChooser keeps the async dialog alive while the popup lives; `data` is captured by
    // reference, so it must outlive the popup.
    saveButton.onClick = [this, &data] { savePreset (fileChooser, data); };
    addAndMakeVisible (saveButton);

    initButton.setButtonText ("init");
    // A ValueTree reports no change for an unchanged value, so a repeated request only reaches
    // listeners if the property was cleared in between.
    initButton.onClick = [&data] { data.getPresetTree().setProperty (properties::requestLoadInitPreset, true, nullptr); };
    addAndMakeVisible (initButton);
}

PresetPopup::~PresetPopup()
{
    // The pending update and the tree listener are removed first, so no layout can run on a popup
    // that is being torn down.
    cancelPendingUpdate();
    presetTree.removeListener (this);
    viewport.setViewedComponent (nullptr, false);
}

void PresetPopup::showUserFolder()
{
    // An existing folder is revealed at once; a missing one is created first and revealed only if
    // that succeeded. An empty path does nothing.
    const auto folder = PresetModel::getUserPresetDirectory();
    if (folder.getFullPathName().isNotEmpty() && folder.exists())
    {
        revealFolder (folder);
        return;
    }
    if (folder.getFullPathName().isNotEmpty() && folder.createDirectory().wasOk())
        revealFolder (folder);
}

PresetPopup::ChooserSettings PresetPopup::getChooserSettings()
{
    return { "Save Preset", PresetModel::getUserPresetDirectory(), "*" + presetFileExtension, juce::FileBrowserComponent::saveMode };
}

juce::String PresetPopup::resultPath (const juce::File& chosen)
{
    // A default File means the dialog gave no file, so there is nothing to save.
    if (chosen == juce::File())
        return {};

    // Linux dialogs add no extension; a file without exactly ours would never show as a preset.
    if (chosen.getFileExtension() != presetFileExtension)
        return chosen.getFullPathName() + presetFileExtension;
    return chosen.getFullPathName();
}

void PresetPopup::savePreset (std::unique_ptr<juce::FileChooser>& holder, IComponentData& data)
{
    const auto settings = getChooserSettings();
    // Starting on a file name keeps the native dialog from pre-filling the folder's own name.
    auto chooser = std::make_unique<juce::FileChooser> (settings.title, settings.folder.getChildFile ("New Preset" + presetFileExtension),
                                                        settings.pattern, true, false, nullptr);
    // The new chooser is in `holder` before the old one is destroyed, so a dialog still open from
    // an earlier call is closed here.
    std::swap (holder, chooser);
    chooser.reset();

    // The tree is captured by value. The callback writes whatever resultPath returns, including an
    // empty string when no file was chosen.
    holder->launchAsync (settings.flags, [tree = data.getPresetTree()] (const juce::FileChooser& fc) mutable
                         { tree.setProperty (properties::requestSaveToPath, resultPath (fc.getResult()), nullptr); });
}

void PresetPopup::visibilityChanged() { treeView->grabFocusWhenShowing(); }

void PresetPopup::paint (juce::Graphics& g)
{
    g.setColour (popupBackgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}

void PresetPopup::resized()
{
    // Six-pixel margins on each side. For a 600x500 popup: w = 588, h = 488, the strip s = 35 and
    // the list l = 453; the buttons start at y 459, x0 = 144, init spans x 150..296 and save spans
    // x 303..449, centred in the inner area.
    const auto w = juce::jmax (getWidth() - 12, 0);
    const auto h = juce::jmax (getHeight() - 12, 0);
    const auto s = juce::jmin (h, 35);
    const auto l = h - s;

    // The folder icon is the strip's square, inset 5 pixels; jmax(..., 10) - 10 keeps its size
    // from going negative.
    folderButton.setBounds (11, l + 11, juce::jmax (juce::jmin (w, s), 10) - 10, juce::jmax (s, 10) - 10);

    const auto x0 = (w - 300) / 2;
    initButton.setBounds (x0 + 6, l + 6, 147, s);
    saveButton.setBounds (x0 + 159, l + 6, 147, s);

    // The tree view is as tall as all its rows. When that overflows the viewport, it is narrowed
    // by the scrollbar's thickness plus 6, so rows don't sit under the bar.
    const auto total = zdm::TreeView::getTotalHeight (treeView->root, treeView->rowHeight, treeView->gap);
    const auto reserve = total > viewport.getHeight() ? viewport.getScrollBarThickness() + 6 : 0;
    treeView->setSize (w - reserve, total);

    viewport.setBounds (6, 6, w, l);
    treeView->updateRowVisibility();
}

// Rows that come and go reach the layout through the tree view, which paces it during a burst;
// the properties that every arriving node gets change nothing here.
void PresetPopup::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Any other property, such as a folder's openness, changes the total height; several changes
    // in one message-loop pass collapse into one handleAsyncUpdate.
    if (property != props::fileType && property != props::name && property != props::path)
        triggerAsyncUpdate();
}

// Nothing is done here, because added and removed rows reach the layout through onRelayout.
void PresetPopup::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) {}
void PresetPopup::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) {}
void PresetPopup::handleAsyncUpdate() { resized(); }
} // namespace qvl
