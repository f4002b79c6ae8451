// Kept apart from the harness: Xlib's macros clash with JUCE's names.
#include <X11/Xlib.h>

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
} // namespace quorvel::test
