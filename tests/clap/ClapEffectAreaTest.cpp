// The effect area of the real editor inside a host's X11 window, clicked with the X server's
// own pointer (RUN_SERIAL, as the other editor-window tests).

#include "ClapEditorWindowSupport.h"

#include <string>
#include <vector>

using namespace quorvel::test;

TEST (ClapEditorWindow, AnArrowClickReachesTheHostAsTypeThenEffectGesturesAndEveryAreaOpens)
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
    auto child = x11::firstChild (parent.display, parent.window);
    x11::screenshot ("clap-effects-657.png");

    // The starter preset: Distortion, Allpass, Delay. Slot 1's right arrow lies at (306, 42, 25, 25)
    // in the effect area, which starts at y 487.
    const auto type1 = vst3ParameterId ("ProcessorType1"), type2 = vst3ParameterId ("ProcessorType2");
    const auto distortion = instance.getValue (type1), allpass = instance.getValue (type2);
    ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 318, child.y + 487 + 54));
    EXPECT_TRUE (runUntil (host, plugin, [&] { return instance.getValue (type1) == allpass && instance.getValue (type2) == distortion; }));
    runUntilSettled (host, plugin);

    ClapOutputEvents out;
    instance.params().flush (&plugin, ClapInputEvents().get(), out.get());
    const std::vector<std::pair<std::string, clap_id>> named = {
        { "ProcessorType1", type1 }, { "ProcessorType2", type2 },
        { "AllpassCutoff0_Effect", vst3ParameterId ("AllpassCutoff0_Effect") }, { "AllpassCutoff1_Effect", vst3ParameterId ("AllpassCutoff1_Effect") },
        { "DistortionAmount0_Effect", vst3ParameterId ("DistortionAmount0_Effect") }, { "DistortionType1_Effect", vst3ParameterId ("DistortionType1_Effect") },
        { "DelayTime2_Effect", vst3ParameterId ("DelayTime2_Effect") }
    };
    std::vector<std::string> begun;
    for (size_t i = 0; i < out.getEvents().size(); ++i)
        if (out.header (i).type == CLAP_EVENT_PARAM_GESTURE_BEGIN)
            for (const auto& [name, id] : named)
                if (out.at<clap_event_param_gesture_t> (i).param_id == id)
                    begun.push_back (name);
    EXPECT_EQ (begun, (std::vector<std::string> { "ProcessorType1", "ProcessorType2", "AllpassCutoff0_Effect", "AllpassCutoff1_Effect",
                                                  "DistortionAmount0_Effect", "DistortionType1_Effect" }));
    EXPECT_EQ (instance.getValue (type1), allpass);
    EXPECT_EQ (instance.getValue (type2), distortion);
    runUntilSettled (host, plugin);
    x11::screenshot ("clap-effects-moved-657.png");

    // The LFO header, then the transform header below the open LFO rows, then the LFOs shut.
    struct Step
    {
        int y;
        uint32_t height;
    };
    for (auto step : { Step { 130, 739 }, Step { 253, 920 }, Step { 130, 838 } })
    {
        XRaiseWindow (parent.display, parent.window);
        ASSERT_TRUE (x11::leftClickAt (parent.display, child.x + 200, child.y + step.y));
        EXPECT_TRUE (runUntilShown (host, plugin, parent, 1000, (int) step.height));
        EXPECT_EQ (x11::firstChild (parent.display, parent.window).height, (int) step.height);
        runUntilSettled (host, plugin);
        x11::screenshot ("clap-effects-" + std::to_string (step.height) + ".png");
    }

    gui->destroy (&plugin);
    runUntil (host, plugin, [&] { return x11::firstChild (parent.display, parent.window).count == 0; });
    EXPECT_EQ (host.threadViolations.load(), 0);
}
