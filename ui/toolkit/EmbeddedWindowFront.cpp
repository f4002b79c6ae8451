// For JUCE's X display and its bound Xlib functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ui/toolkit/EmbeddedWindowFront.h"

namespace exl
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// Follows the pointer from the root window down through the windows under it.
bool isPointerOver (::Window window)
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || window == 0)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto current = x->xDefaultRootWindow (display);

    for (int depth = 0; depth < 64 && current != 0; ++depth)
    {
        if (current == window)
            return true;

        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        if (! x->xQueryPointer (display, current, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask))
            return false;

        current = child;
    }

    return false;
}
} // namespace
#endif

void bringToFrontWhenPointerIsOver (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto& desktop = juce::Desktop::getInstance();
    const auto count = desktop.getNumComponents();

    // Cheap checks first: this runs for every hit test. A modal box keeps the front.
    if (count < 2 || desktop.getComponent (count - 1) == &window || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;

    auto* peer = window.getPeer();
    if (peer == nullptr || ! window.isOnDesktop())
        return;

    // What JUCE does when the window system reports a window brought to the front.
    if (isPointerOver ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle()))
        peer->handleBroughtToFront();
#else
    juce::ignoreUnused (window);
#endif
}
} // namespace exl
