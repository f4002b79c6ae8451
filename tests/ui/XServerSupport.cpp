// Kept apart from the harness: Xlib's macros clash with the names of other code.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

namespace quorvel::test
{
// A new server knows only the predefined atoms, and JUCE sets the window protocols with an
// atom it only looks up; a window manager would have made these. The server keeps them after
// this connection closes, since it never resets.
void internWindowManagerAtoms()
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE" })
            XInternAtom (display, name, False);
        XCloseDisplay (display);
    }
}

// The window hears the pointer only through injected events: the X server's own pointer
// events would arrive late and out of step with them.
void ignoreRealPointerEvents (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = (::Window) peer.getNativeHandle();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes;
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return;
    const long pointerEvents = PointerMotionMask | EnterWindowMask | LeaveWindowMask | ButtonPressMask | ButtonReleaseMask
                               | ButtonMotionMask | PointerMotionHintMask;
    XSelectInput (display, window, attributes.your_event_mask & ~pointerEvents);
    XSync (display, False);
}
} // namespace quorvel::test
