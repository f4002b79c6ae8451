#pragma once

// The steps every editor-window test takes: the real editor opened in a host's X11 window,
// and the host's loop run until something the editor does has happened.

#include "ClapTestHost.h"

#include <gtest/gtest.h>

// Last: Xlib defines names that other headers use.
#include "tests/XTestSupport.h"

namespace quorvel::test
{
// Runs the host's loop until the condition holds or two seconds pass.
template <typename Condition>
bool runUntil (ClapTestHost& host, const clap_plugin_t& plugin, Condition condition)
{
    for (int round = 0; round < 200; ++round)
    {
        if (condition())
            return true;
        host.runMainLoop (plugin, 1, 10);
    }
    return condition();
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
    host.runMainLoop (plugin, 30, 10);
    XRaiseWindow (parent.display, parent.window);
}
} // namespace quorvel::test
