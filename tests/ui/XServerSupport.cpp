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

namespace quorvel::test
{
// Whether a picture the peer sent (through shared memory) has not yet been taken by the server.
bool paintsPendingOnServer (juce::ComponentPeer& peer)
{
    auto* system = juce::XWindowSystem::getInstance();
    const auto window = (::Window) peer.getNativeHandle();
    system->processPendingPaintsForWindow (window);
    return system->getNumPaintsPendingForWindow (window) > 0;
}

// What the X server shows of the peer's window, as an ARGB image.
juce::Image windowImageFromServer (juce::ComponentPeer& peer)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto window = (::Window) peer.getNativeHandle();
    const auto bounds = peer.getBounds();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XSync (display, False);

    auto* xImage = XGetImage (display, window, 0, 0, (unsigned int) bounds.getWidth(), (unsigned int) bounds.getHeight(), AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), false);
    for (int y = 0; y < bounds.getHeight(); ++y)
        for (int x = 0; x < bounds.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xFF000000u | (pixel & 0xFFFFFFu))));
        }
    XDestroyImage (xImage);
    return image;
}
} // namespace quorvel::test
