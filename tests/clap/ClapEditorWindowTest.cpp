// The real editor inside a host's X11 window. These tests click with the X server's own
// pointer, so they run alone (RUN_SERIAL): no other test's window may lie on top.

#include "ClapEditorWindowSupport.h"
#include "tests/EditorWindowChecks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

using namespace quorvel::test;

TEST (ClapEditorWindow, OpensAtItsSizeScalesWithTheHostAndAHeaderClickGrowsTheHostWindow)
{
    x11::TemporaryHome home;
    x11::ParentWindow parent;
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    ASSERT_TRUE (gui->create (&plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE (gui->can_resize (&plugin));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->set_scale (&plugin, 1.0));
    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_EQ (width, 1000u);
    EXPECT_EQ (height, 657u);

    ASSERT_TRUE (gui->set_scale (&plugin, 1.5));
    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_NEAR ((double) width, 1500.0, 1.0);
    EXPECT_NEAR ((double) height, 985.0, 1.0);

    // A host scale that is no scale changes nothing.
    EXPECT_FALSE (gui->set_scale (&plugin, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE (gui->set_scale (&plugin, -2.0));
    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_NEAR ((double) width, 1500.0, 1.0);

    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent.window;
    ASSERT_TRUE (gui->set_parent (&plugin, &window));
    ASSERT_TRUE (gui->show (&plugin));
    EXPECT_TRUE (runUntilShown (host, plugin, parent));
    x11::screenshot ("clap-editor-150.png");

    ASSERT_TRUE (gui->set_scale (&plugin, 1.0));
    EXPECT_TRUE (runUntilShown (host, plugin, parent, 1000, 657));
    auto child = x11::firstChild (parent.display, parent.window);
    ASSERT_EQ (child.count, 1);
    EXPECT_EQ (child.width, 1000);
    EXPECT_EQ (child.height, 657);
    x11::screenshot ("clap-editor-657.png");

    EXPECT_TRUE (x11::readFile (home.settingsFile()).empty());

    // The header of the LFO area lies at (6, 113, 988, 35) in the editor.
    XRaiseWindow (parent.display, parent.window);
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 200, child.y + 130));

    const auto grown = [&]
    {
        const auto& requests = host.resizeRequests;
        return std::find (requests.begin(), requests.end(), std::make_pair (1000u, 739u)) != requests.end();
    };
    EXPECT_TRUE (runUntil (host, plugin, grown));
    // The host does not resize its window: the editor's own grows inside it.
    EXPECT_TRUE (runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).height == 739; }));

    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_EQ (width, 1000u);
    EXPECT_EQ (height, 739u);
    EXPECT_EQ (x11::firstChild (parent.display, parent.window).height, 739);
    EXPECT_NE (x11::readFile (home.settingsFile()).find ("name=\"LfoEditorExpanded\" val=\"1\""), std::string::npos);
    x11::screenshot ("clap-editor-739.png");

    // The logo opens the About popup (100 smaller, centred): its colour list, then its scale
    // list (seven options of 27 with gaps of 6), each take effect at once. Without the trademark line the lists start at y 67.
    const x11::Area popupArea { child.x + 300, child.y + 300, 400, 100 };
    const auto beforeAbout = x11::picture (parent.display, popupArea);
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 250, child.y + 30));
    EXPECT_TRUE (runUntilRedrawn (host, plugin, parent.display, popupArea, beforeAbout));
    x11::screenshot ("clap-about-739.png");
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 675, child.y + 50 + 67 + 6 + 3 * 33 + 13));
    EXPECT_TRUE (runUntil (host, plugin, [&] { return x11::readFile (home.settingsFile()).find ("name=\"ThemeColour\" val=\"ff425c7f\"") != std::string::npos; }));
    EXPECT_NE (x11::readFile (home.settingsFile()).find ("name=\"ThemeColour\" val=\"ff425c7f\""), std::string::npos);
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 325, child.y + 50 + 67 + 6 + 4 * 33 + 13));
    const auto scaled = [&]
    {
        const auto& requests = host.resizeRequests;
        return ! requests.empty() && requests.back().first == 1500u && requests.back().second >= 1108u && requests.back().second <= 1109u;
    };
    EXPECT_TRUE (runUntil (host, plugin, scaled));
    EXPECT_TRUE (runUntil (host, plugin, [&] { return x11::readFile (home.settingsFile()).find ("name=\"Scale\" val=\"1.5\"") != std::string::npos; }));
    EXPECT_NE (x11::readFile (home.settingsFile()).find ("name=\"Scale\" val=\"1.5\""), std::string::npos);
    runUntilSettled (host, plugin);
    x11::screenshot ("clap-about-150.png");

    gui->destroy (&plugin);
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 0; });

    // The next editor opens expanded, at the chosen scale.
    ASSERT_TRUE (gui->create (&plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE (gui->set_scale (&plugin, 1.0));
    ASSERT_TRUE (gui->get_size (&plugin, &width, &height));
    EXPECT_EQ (width, 1500u);
    EXPECT_NEAR ((double) height, 1108.5, 1.0);
    gui->destroy (&plugin);

    EXPECT_EQ (host.threadViolations.load(), 0);
}

namespace
{
ClapTestHost* loopHost = nullptr;
const clap_plugin_t* loopPlugin = nullptr;

// Until the plug-in has read each event of the drag.
void runHostUntilSettled (x11::DragEvent)
{
    runUntilSettled (*loopHost, *loopPlugin);
}
} // namespace

// A macro drag with the X server's pointer reaches the host as CLAP events: one gesture begin,
// the values, one gesture end, for Macro 1's id.
TEST (ClapEditorWindow, AMacroDragReachesTheHostAsGestureAndValueEvents)
{
    x11::TemporaryHome home;
    x11::ParentWindow parent;
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    ASSERT_NO_FATAL_FAILURE (openEditorIn (parent, host, plugin, *gui));
    const auto child = x11::firstChild (parent.display, parent.window);

    const auto macro = vst3ParameterId ("Macro_1");
    const auto before = instance.getValue (macro);
    loopHost = &host;
    loopPlugin = &plugin;
    // Macro 1 lies at (676, 6, 75, 66) in the editor.
    ASSERT_TRUE (x11::dragFrom (parent.display, child.x + 713, child.y + 39, 0, -100, 5, runHostUntilSettled));
    EXPECT_TRUE (runUntil (host, plugin, [&] { return host.flushRequests.load() > 0; }));
    EXPECT_GT (host.flushRequests.load(), 0);

    ClapOutputEvents out;
    instance.params().flush (&plugin, ClapInputEvents().get(), out.get());
    std::vector<uint16_t> types;
    for (size_t i = 0; i < out.getEvents().size(); ++i)
        if (out.at<clap_event_param_gesture_t> (i).param_id == macro)
            types.push_back (out.header (i).type);

    ASSERT_GE (types.size(), 3u);
    EXPECT_EQ (types.front(), CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (types.back(), CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ (std::count (types.begin(), types.end(), CLAP_EVENT_PARAM_GESTURE_BEGIN), 1);
    EXPECT_NEAR (instance.getValue (macro), std::min (1.0, before + 0.4), 0.02);

    x11::leftClickAt (parent.display, child.x + 990, child.y + 640);
    runUntilSettled (host, plugin);
    x11::screenshot ("clap-header.png");

    gui->destroy (&plugin);
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 0; });
    loopHost = nullptr;
    loopPlugin = nullptr;
    EXPECT_EQ (host.threadViolations.load(), 0);
}

// The preset bar's next button, pressed with the X pointer, loads a user preset from the
// temporary home, and the host reads the new value.
TEST (ClapEditorWindow, NextPresetLoadsAUserPresetAndTheHostSeesIt)
{
    x11::TemporaryHome home;
    x11::ParentWindow parent;
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    const auto preset = home.path + "/.config/ZuvoAudio/Quorvel/User Presets";
    std::filesystem::create_directories (preset);
    {
        std::ofstream out (preset + "/Warm.quorvel", std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state>\r\n  <param id=\"Mix\" val=\"0.3\"/>\r\n</state>\r\n";
    }

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    ASSERT_NO_FATAL_FAILURE (openEditorIn (parent, host, plugin, *gui));
    const auto child = x11::firstChild (parent.display, parent.window);

    const auto mix = vst3ParameterId ("Mix");
    // The next button lies at (399, 72, 35, 35) in the editor.
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 416, child.y + 89));
    EXPECT_TRUE (runUntil (host, plugin, [&] { return std::abs (instance.getValue (mix) - 0.3) < 1.0e-4; }));
    runUntilSettled (host, plugin);
    x11::screenshot ("clap-preset-bar.png");

    gui->destroy (&plugin);
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 0; });
    EXPECT_EQ (host.threadViolations.load(), 0);
}

// For every theme colour and at two scales: an editor opened on a settings file holding the
// colour looks exactly as it does once the colour is chosen by clicking.
TEST (ClapEditorWindow, AStoredThemeColourLooksAsWhenChosen)
{
    x11::TemporaryHome home;
    x11::ParentWindow parent;
    if (parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;
    const auto* gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    x11::EditorSession session;
    session.settingsFile = home.settingsFile();
    session.runUntil = [&] (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            host.runMainLoop (plugin, 1, 10);
        }
        return true;
    };
    session.open = [&]
    {
        openEditorIn (parent, host, plugin, *gui);
        const auto child = x11::firstChild (parent.display, parent.window);
        return x11::EditorOnScreen { child.x, child.y, 1.0 };
    };
    session.close = [&]
    {
        gui->destroy (&plugin);
        host.runMainLoop (plugin, 5, 5);
    };

    // At this height and without the trademark line the About lists start at y 26.
    x11::expectStoredThemesLookAsChosen (parent.display, session, 26, 1.0, "1");
    x11::expectStoredThemesLookAsChosen (parent.display, session, 26, 1.5, "1.5");
    EXPECT_EQ (host.threadViolations.load(), 0);
}
