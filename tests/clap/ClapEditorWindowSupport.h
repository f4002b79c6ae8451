#pragma once

// The steps every editor-window test takes: the real editor opened in a host's X11 window,
// and the host's loop run until something the editor does has happened.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <poll.h>
#include <vector>

// Last: Xlib defines names that other headers use.
#include "tests/XTestSupport.h"

namespace quorvel::test
{
// How long a step of the editor may take before the test counts it as never happening: it
// guards against a hang, so it is generous enough for a loaded machine.
constexpr std::chrono::seconds hangDeadline { 20 };

// Runs the host's loop until the condition holds or the deadline passes.
template <typename Condition>
bool runUntil (ClapTestHost& host, const clap_plugin_t& plugin, Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + hangDeadline;
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        host.runMainLoop (plugin, 1, 10);
    }
    return true;
}

// Whether a descriptor the plug-in registered has input it has not read: X events on its
// connection, or messages its JUCE posted to itself.
inline bool inputPending (const ClapTestHost& host)
{
    std::vector<pollfd> polled;
    for (const auto& entry : host.fds)
        polled.push_back ({ entry.first, POLLIN, 0 });
    return ! polled.empty() && poll (polled.data(), polled.size(), 0) > 0;
}

// Runs the host's loop until the plug-in has read everything sent to it so far (the X events
// of an input once XSync has returned) and then one more round, which runs its timers.
inline bool runUntilSettled (ClapTestHost& host, const clap_plugin_t& plugin)
{
    const bool read = runUntil (host, plugin, [&] { return ! inputPending (host); });
    host.runMainLoop (plugin, 1, 0);
    return read;
}

// Runs the host's loop until the X server shows the area differently from `before`: the
// plug-in has drawn what the last input changed there.
inline bool runUntilRedrawn (ClapTestHost& host, const clap_plugin_t& plugin, Display* display, const x11::Area& area,
                             const std::vector<unsigned long>& before)
{
    return runUntil (host, plugin, [&] { return x11::picture (display, area) != before; });
}

// Runs the host's loop until the editor's window in the parent is mapped, `width` × `height`
// (when given), and drawn: a drawn editor shows many colours.
inline bool runUntilShown (ClapTestHost& host, const clap_plugin_t& plugin, const x11::ParentWindow& parent, int width = 0, int height = 0)
{
    return runUntil (host, plugin, [&]
    {
        const auto child = x11::firstChild (parent.display, parent.window);
        return child.count == 1 && child.viewable && (width == 0 || (child.width == width && child.height == height))
               && x11::coloursIn (x11::picture (parent.display, child.x, child.y, child.width, child.height)) > 8;
    });
}

// Creates the editor at scale 1 inside the parent, shows it, lets it draw and raises the parent
// so that the X pointer reaches it. Call under ASSERT_NO_FATAL_FAILURE.
inline void openEditorIn (const x11::ParentWindow& parent, ClapTestHost& host, const clap_plugin_t& plugin, const clap_plugin_gui_t& gui)
{
    ASSERT_TRUE (gui.create (&plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui.set_scale (&plugin, 1.0));
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui.set_parent (&plugin, &window));
    ASSERT_TRUE (gui.show (&plugin));
    ASSERT_TRUE (runUntilShown (host, plugin, parent));
    XRaiseWindow (parent.display, parent.window);
    XSync (parent.display, False);
}
} // namespace quorvel::test
