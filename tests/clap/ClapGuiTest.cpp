/*
 * Checks the CLAP GUI extension against a host's X11 parent window. It covers which window APIs
 * and modes the plug-in accepts, how host scale and fixed size affect the reported size, and that
 * the editor appears as one child of the parent. It then checks hiding, showing, destroying and
 * re-creating the editor. The test drives the editor by pumping the test host's main loop through
 * runUntil and runUntilShown, so every state change is awaited there rather than read at once.
 */
#include "ClapEditorWindowSupport.h"

using namespace quorvel::test;

TEST (ClapGui, EditorOpensInsideTheHostsX11WindowAndClosesCleanly)
{
    // The parent is made 1400 by 1000 rather than the default size used by the other editor-window
    // tests.
    x11::ParentWindow parent (1400, 1000);
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    const char* api = nullptr;
    // Starts true so the later EXPECT_FALSE proves that get_preferred_api wrote the value.
    bool floating = true;
    ASSERT_TRUE (gui->get_preferred_api (&plugin, &api, &floating));
    EXPECT_STREQ (api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE (floating);

    EXPECT_TRUE (gui->is_api_supported (&plugin, CLAP_WINDOW_API_X11, false));
    // Only embedded X11 is accepted: the floating X11 mode and embedded Wayland are both refused.
    EXPECT_FALSE (gui->is_api_supported (&plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE (gui->is_api_supported (&plugin, CLAP_WINDOW_API_WAYLAND, false));
    // A floating create must fail before the real create below, so no editor exists yet at this
    // point.
    EXPECT_FALSE (gui->create (&plugin, CLAP_WINDOW_API_X11, true));

    ASSERT_TRUE (gui->create (&plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (&plugin, 1.0));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_GT (width, 0u);
    EXPECT_GT (height, 0u);

    // The host's scale reaches the editor and its size.
    uint32_t scaledWidth = 0, scaledHeight = 0;
    ASSERT_TRUE (gui->set_scale (&plugin, 2.0));
    ASSERT_TRUE (gui->get_size (&plugin, &scaledWidth, &scaledHeight));
    // The tolerance of 2 allows for rounding when the unscaled size is doubled.
    EXPECT_NEAR ((double) scaledWidth, 2.0 * width, 2.0);
    EXPECT_NEAR ((double) scaledHeight, 2.0 * height, 2.0);
    // Returning to scale 1 keeps width and height, read at scale 1, valid for the size checks that
    // follow.
    ASSERT_TRUE (gui->set_scale (&plugin, 1.0));

    if (! gui->can_resize (&plugin))
    {
        uint32_t w = width + 10, h = height + 10;
        EXPECT_FALSE (gui->adjust_size (&plugin, &w, &h));
        EXPECT_FALSE (gui->set_size (&plugin, width + 10, height + 10));
    }

    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_TRUE (gui->set_size (&plugin, width, height));

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui->set_parent (&plugin, &window));
    ASSERT_TRUE (gui->show (&plugin));
    // Pumps the host until the child window is mapped at exactly the unscaled size.
    EXPECT_TRUE (runUntilShown (host, plugin, parent, (int) width, (int) height));

    auto child = x11::firstChild (parent.display, parent.window);
    ASSERT_EQ (child.count, 1);
    EXPECT_EQ (child.width, (int) width);
    EXPECT_EQ (child.height, (int) height);
    // viewable means the child is mapped and its parent is visible, so hide below is expected to
    // clear it.
    EXPECT_TRUE (child.viewable);

    // The X display joined JUCE's descriptors, so the host now services it too.
    EXPECT_GE (host.fds.size(), 2u);

    EXPECT_TRUE (gui->hide (&plugin));
    // Hiding takes effect through the event loop, so the host is pumped until the child is no
    // longer viewable.
    runUntil (host, plugin, [&] { return ! x11::firstChild (parent.display, parent.window).viewable; });
    EXPECT_FALSE (x11::firstChild (parent.display, parent.window).viewable);

    EXPECT_TRUE (gui->show (&plugin));
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).viewable; });
    EXPECT_TRUE (x11::firstChild (parent.display, parent.window).viewable);

    gui->destroy (&plugin);
    // Destroy must remove the child window from the parent entirely, not merely unmap it.
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 0; });
    EXPECT_EQ (x11::firstChild (parent.display, parent.window).count, 0);

    // A second editor after the first one is gone.
    ASSERT_TRUE (gui->create (&plugin, CLAP_WINDOW_API_X11, false));
    // After set_parent the second editor is counted as a child even though show is never called
    // for it.
    ASSERT_TRUE (gui->set_parent (&plugin, &window));
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 1; });
    EXPECT_EQ (x11::firstChild (parent.display, parent.window).count, 1);
    gui->destroy (&plugin);

    // The count must stay zero across every create, show, hide and destroy above.
    EXPECT_EQ (host.threadViolations.load(), 0);
}
