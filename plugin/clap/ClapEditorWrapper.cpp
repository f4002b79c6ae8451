// For the X display, to push window changes out at once as JUCE's own Linux wrappers do.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "plugin/clap/ClapEditorWrapper.h"

#include <cmath>

namespace exl
{
namespace
{
// Without this a change of the window waits in JUCE's X connection until it next reads
// events, which an embedded window may not do for a long time.
void flushWindowSystem()
{
#if JUCE_LINUX || JUCE_BSD
    // Only an X connection that already exists is flushed; none is opened here.
    if (auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        if (auto* display = windowSystem->getDisplay())
            juce::X11Symbols::getInstance()->xFlush (display);
#endif
}
} // namespace

// If the processor gives no editor, the wrapper stays empty: hasEditor is false, attachTo fails
// and resizing is refused.
ClapEditorWrapper::ClapEditorWrapper (juce::AudioProcessor& processorToUse, HostResize requestResizeToUse)
    : processor (processorToUse),
      requestResize (std::move (requestResizeToUse))
{
    setOpaque (true);
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
        return;

    addAndMakeVisible (*editor);
    editor->setTopLeftPosition (0, 0);

    // The guard makes resized() return early, so the wrapper takes the editor's scaled size
    // instead of pushing its own size into the editor.
    const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
    setSize (getEditorArea().getWidth(), getEditorArea().getHeight());
}

ClapEditorWrapper::~ClapEditorWrapper()
{
    if (editor != nullptr)
    {
        // Open popup menus are dismissed while the editor still exists, and the processor is told
        // before the editor is destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

juce::Rectangle<int> ClapEditorWrapper::getEditorArea() const
{
    if (editor == nullptr)
        return {};

    // The editor's bounds are mapped through its transform; for example, 400x300 at scale 1.5
    // gives 600x450 host pixels.
    return getLocalArea (editor.get(), editor->getLocalBounds());
}

void ClapEditorWrapper::setHostScale (float scale)
{
    if (editor == nullptr)
        return;

    {
        // The guard keeps the size change from the new scale from reaching childBoundsChanged as a
        // host resize request. The editor is then pinned back to the origin.
        const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
        editor->setScaleFactor (scale);
        editor->setTopLeftPosition (0, 0);
    }

    // Outside the guard, so resized() runs and, for a resizable editor, maps the new host size
    // back into editor units.
    setSize (getEditorArea().getWidth(), getEditorArea().getHeight());
}

void ClapEditorWrapper::getHostSize (uint32_t& width, uint32_t& height) const
{
    // A negative size clamps to 0 rather than wrapping in the unsigned cast.
    width = (uint32_t) juce::jmax (0, getWidth());
    height = (uint32_t) juce::jmax (0, getHeight());
}

bool ClapEditorWrapper::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditorWrapper::getResizeHints (clap_gui_resize_hints_t& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;

    if (const auto* constrainer = editor->getConstrainer())
    {
        const auto ratio = constrainer->getFixedAspectRatio();
        if (ratio > 0.0)
        {
            hints.preserve_aspect_ratio = true;
            // The ratio is sent as width over 1000; for example, 1.7777 becomes 1778/1000.
            hints.aspect_ratio_width = (uint32_t) juce::roundToInt (ratio * 1000.0);
            hints.aspect_ratio_height = 1000;
        }
    }

    return true;
}

bool ClapEditorWrapper::adjustHostSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;

    // The constrainer speaks in the editor's own units, before the host's scale.
    const auto scale = editor->getTransform().getScaleFactor();
    // For example, a request of 900x600 at scale 1.5 becomes 600x400 in editor units.
    auto w = (double) width / scale;
    auto h = (double) height / scale;

    if (const auto* constrainer = editor->getConstrainer())
    {
        w = juce::jlimit ((double) constrainer->getMinimumWidth(), (double) constrainer->getMaximumWidth(), w);
        h = juce::jlimit ((double) constrainer->getMinimumHeight(), (double) constrainer->getMaximumHeight(), h);

        if (const auto ratio = constrainer->getFixedAspectRatio(); ratio > 0.0)
        {
            // The side that is too long for the ratio shrinks, so the result fits inside the
            // request. For example, ratio 2 with 600x400 gives h = 300, which is 900x450 in host
            // pixels.
            if (w / h > ratio)
                w = h * ratio;
            else
                h = w / ratio;
        }
    }

    // Flooring keeps each answer at or below the exact scaled size.
    width = (uint32_t) std::floor (w * scale);
    height = (uint32_t) std::floor (h * scale);
    return true;
}

bool ClapEditorWrapper::setHostSize (uint32_t width, uint32_t height)
{
    // A fixed-size editor accepts only its current size: the host gets true for that size and
    // false for any other.
    if (! canResize())
        return width == (uint32_t) getWidth() && height == (uint32_t) getHeight();

    setSize ((int) width, (int) height);
    return true;
}

bool ClapEditorWrapper::attachTo (void* nativeParent)
{
    if (editor == nullptr || nativeParent == nullptr)
        return false;

    // The component is hidden while it is reparented into the host window, then shown and flushed
    // so the change reaches X at once. attached records whether a desktop peer resulted.
    setVisible (false);
    setTopLeftPosition (0, 0);
    addToDesktop (0, nativeParent);
    setVisible (true);
    flushWindowSystem();
    attached = isOnDesktop();
    return attached;
}

void ClapEditorWrapper::setShown (bool shouldBeShown)
{
    setVisible (shouldBeShown);
    flushWindowSystem();
}

void ClapEditorWrapper::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ClapEditorWrapper::resized()
{
    // A fixed-size editor keeps its own size: rounding a scaled host size back into the
    // editor's units would grow it by a pixel.
    if (editor == nullptr || resizingEditor || ! editor->isResizable())
        return;

    const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
    // The guard stops this bounds change from coming back through childBoundsChanged as a host
    // request. For example, host 900x600 at scale 1.5 gives editor bounds of 600x400.
    editor->setBounds (editor->getLocalArea (this, getLocalBounds()).withPosition (0, 0));
}

void ClapEditorWrapper::childBoundsChanged (juce::Component* child)
{
    // Other children, and changes the wrapper itself makes under the guard, are ignored.
    if (child != editor.get() || resizingEditor)
        return;

    // The editor changed its own size: the host's window follows.
    const auto area = getEditorArea();
    if (area.getWidth() == getWidth() && area.getHeight() == getHeight())
        return;

    // The host's answer is not checked; the wrapper follows the editor's size either way, under
    // the guard so that resized() leaves the editor alone.
    if (requestResize != nullptr)
        requestResize ((uint32_t) area.getWidth(), (uint32_t) area.getHeight());

    const juce::ScopedValueSetter<bool> resizing (resizingEditor, true);
    setSize (area.getWidth(), area.getHeight());
}
} // namespace exl
