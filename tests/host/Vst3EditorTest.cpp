#include "Vst3EditorWindowSupport.h"
#include "Vst3Host.h"
#include "tests/EditorWindowChecks.h"

#include <gtest/gtest.h>

// Last: Xlib defines names that other headers use.
#include "tests/XTestSupport.h"

using quorvel::test::dispatchUntil;
using quorvel::test::loadQuorvelVst3;
namespace x11 = quorvel::test::x11;

namespace
{
x11::Area areaOf (const juce::AudioProcessorEditor& editor, int x, int y, int width, int height)
{
    const auto origin = editor.getScreenPosition();
    return { origin.x + x, origin.y + y, width, height };
}

// Shows the editor at the screen's corner and waits until the plug-in has drawn it there.
bool showDrawn (juce::AudioProcessorEditor& editor)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const bool drawn = quorvel::test::showAtScreenCorner (editor, [&]
    { return x11::coloursIn (x11::picture (display, areaOf (editor, 0, 0, editor.getWidth(), editor.getHeight()))) > 8; });
    XCloseDisplay (display);
    return drawn;
}

// Runs the message loop until the X server shows the area differently from `before`: the
// plug-in has drawn what the last input changed there.
bool dispatchUntilRedrawn (Display* display, const x11::Area& area, const std::vector<unsigned long>& before)
{
    return dispatchUntil ([&] { return x11::picture (display, area) != before; });
}
} // namespace

TEST (Vst3Editor, OpensInAWindowAndCloses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    // Two editors open and close one after the other.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 1000);
        EXPECT_EQ (editor->getHeight(), 657);
        EXPECT_FALSE (editor->isResizable());

        editor->addToDesktop (0);
        editor->setVisible (true);
        EXPECT_TRUE (dispatchUntil ([&] { return editor->isShowing(); }));

        editor->removeFromDesktop();
        editor.reset();
    }

    // Opening and closing without a change writes no settings file.
    EXPECT_TRUE (x11::readFile (home.settingsFile()).empty());
    plugin.reset();
}

// Clicks with the X server's pointer, so it runs alone (RUN_SERIAL).
TEST (Vst3EditorWindow, AHeaderClickGrowsTheHostWindowAndIsRemembered)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (showDrawn (*editor));
    ASSERT_EQ (editor->getHeight(), 657);
    x11::screenshot ("vst3-editor-657.png");

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto origin = editor->getScreenPosition();
    // The header of the LFO area lies at (6, 113, 988, 35) in the editor.
    const auto grownArea = areaOf (*editor, 0, 657, 1000, 82);
    const auto beforeGrowing = x11::picture (display, grownArea);
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 200, origin.y + 130));

    EXPECT_TRUE (dispatchUntil ([&] { return editor->getHeight() == 739; }));
    EXPECT_EQ (editor->getWidth(), 1000);
    EXPECT_NE (x11::readFile (home.settingsFile()).find ("name=\"LfoEditorExpanded\" val=\"1\""), std::string::npos);
    EXPECT_TRUE (dispatchUntilRedrawn (display, grownArea, beforeGrowing));
    x11::screenshot ("vst3-editor-739.png");

    // The logo opens the About popup (100 smaller, centred): its colour list, then its scale
    // list (seven options of 27 with gaps of 6), each take effect at once. Below the trademark line the lists start at y 49.
    const auto popupArea = areaOf (*editor, 300, 300, 400, 100);
    const auto beforeAbout = x11::picture (display, popupArea);
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 250, origin.y + 30));
    EXPECT_TRUE (dispatchUntilRedrawn (display, popupArea, beforeAbout));
    x11::screenshot ("vst3-about-739.png");
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 675, origin.y + 50 + 49 + 6 + 3 * 33 + 13));
    EXPECT_TRUE (dispatchUntil ([&] { return x11::readFile (home.settingsFile()).find ("val=\"ff425c7f\"") != std::string::npos; }));
    const auto widenedArea = areaOf (*editor, 1000, 100, 400, 400);
    const auto beforeScaling = x11::picture (display, widenedArea);
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 325, origin.y + 50 + 49 + 6 + 4 * 33 + 13));
    EXPECT_TRUE (dispatchUntil ([&] { return editor->getWidth() == 1500; }));
    EXPECT_NEAR (editor->getHeight(), 1108.5, 1.0);
    EXPECT_TRUE (dispatchUntilRedrawn (display, widenedArea, beforeScaling));
    x11::screenshot ("vst3-about-150.png");

    XCloseDisplay (display);
    editor->removeFromDesktop();
    editor.reset();

    // The next editor opens expanded, at the chosen scale.
    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1500);
    EXPECT_NEAR (editor->getHeight(), 1108.5, 1.0);
    editor.reset();
    plugin.reset();
}

namespace
{
// What the host hears of one parameter: gestures and values, in order.
struct HostParameterSpy : juce::AudioProcessorParameter::Listener
{
    explicit HostParameterSpy (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostParameterSpy() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { events.push_back ('v'); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? 'b' : 'e'); }

    juce::AudioProcessorParameter& parameter;
    std::string events;
};
} // namespace

// The header's controls at their places, used with the X server's own pointer.
TEST (Vst3EditorWindow, HeaderControlsReachTheHost)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    auto* macro = quorvel::test::findParameterWithIdentifier (*plugin, "Macro_1");
    auto* mix = quorvel::test::findParameterWithIdentifier (*plugin, "Mix");
    auto* voices = quorvel::test::findParameterWithIdentifier (*plugin, "VoiceCount");
    auto* bypass = quorvel::test::findParameterWithIdentifier (*plugin, "Bypass");
    ASSERT_TRUE (macro != nullptr && mix != nullptr && voices != nullptr && bypass != nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (showDrawn (*editor));

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto origin = editor->getScreenPosition();

    // Macro 1 at (676, 6, 75, 66): 100 px up raise it by 0.4 in one gesture. The X server
    // hands the plug-in its events in order; after the press, each step and the release the
    // host hears of it (a value that reached the top moves no more).
    const auto before = macro->getValue();
    HostParameterSpy macroSpy (*macro);
    const auto between = [&] (x11::DragEvent event)
    {
        const auto heard = macroSpy.events.size();
        if (event == x11::DragEvent::press)
            dispatchUntil ([&] { return macroSpy.events.find ('b') != std::string::npos; });
        else if (event == x11::DragEvent::step)
            dispatchUntil ([&] { return macroSpy.events.size() > heard || macro->getValue() >= 1.0f; });
        else if (event == x11::DragEvent::release)
            dispatchUntil ([&] { return ! macroSpy.events.empty() && macroSpy.events.back() == 'e'; });
    };
    ASSERT_TRUE (x11::dragFrom (display, origin.x + 713, origin.y + 39, 0, -100, 5, between));
    EXPECT_NEAR (macro->getValue(), juce::jmin (1.0f, before + 0.4f), 0.02f);
    ASSERT_GE (macroSpy.events.size(), 3u);
    EXPECT_EQ (macroSpy.events.front(), 'b');
    EXPECT_EQ (macroSpy.events.back(), 'e');
    EXPECT_EQ (std::count (macroSpy.events.begin(), macroSpy.events.end(), 'b'), 1);

    // The fifth voice dot of the first row (512, 41, 158, 25), bypass (512, 77, 70, 25), Mix (650, 79, 20, 20).
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 601, origin.y + 47));
    EXPECT_TRUE (dispatchUntil ([&] { return std::abs (voices->getValue() - 4.0f / 15.0f) <= 1.0e-4f; }));
    EXPECT_NEAR (voices->getValue(), 4.0f / 15.0f, 1.0e-4f);

    const auto bypassBefore = bypass->getValue();
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 547, origin.y + 89));
    EXPECT_TRUE (dispatchUntil ([&] { return bypass->getValue() != bypassBefore; }));

    // The wheel steps from what the editor shows: wait until the Mix knob shows the host's value.
    const auto mixArea = areaOf (*editor, 650, 79, 20, 20);
    const auto mixBefore = x11::picture (display, mixArea);
    const bool mixMoves = mix->getValue() != 0.5f;
    mix->setValueNotifyingHost (0.5f);
    if (mixMoves)
        EXPECT_TRUE (dispatchUntilRedrawn (display, mixArea, mixBefore));
    ASSERT_TRUE (x11::wheelAt (display, origin.x + 660, origin.y + 89, true));
    EXPECT_TRUE (dispatchUntil ([&] { return std::abs (mix->getValue() - 0.55f) <= 0.01f; }));
    EXPECT_NEAR (mix->getValue(), 0.55f, 0.01f);

    // Copy from Macro 1's menu, paste through Macro 2's: menus of three 41 px items open
    // below the knobs, 200 px wide and centred on them.
    auto* macro2 = quorvel::test::findParameterWithIdentifier (*plugin, "Macro_2");
    ASSERT_NE (macro2, nullptr);
    // Each menu is waited for until it shows (and, picked, until it has gone) where it opens.
    macro2->setValueNotifyingHost (0.9f);
    const auto menu1 = areaOf (*editor, 713 - 100, 72 + 6, 200, 3 * 41), menu2 = areaOf (*editor, 794 - 100, 72 + 6, 200, 3 * 41);
    auto shown = x11::picture (display, menu1);
    ASSERT_TRUE (x11::clickAt (display, origin.x + 713, origin.y + 39, 3));
    EXPECT_TRUE (dispatchUntilRedrawn (display, menu1, shown));
    x11::screenshot ("vst3-knob-menu.png");
    shown = x11::picture (display, menu1);
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 713, origin.y + 72 + 6 + 41 + 17));
    EXPECT_TRUE (dispatchUntilRedrawn (display, menu1, shown));
    shown = x11::picture (display, menu2);
    ASSERT_TRUE (x11::clickAt (display, origin.x + 794, origin.y + 39, 3));
    EXPECT_TRUE (dispatchUntilRedrawn (display, menu2, shown));
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 794, origin.y + 72 + 6 + 2 * 41 + 17));
    EXPECT_TRUE (dispatchUntil ([&] { return std::abs (macro2->getValue() - macro->getValue()) <= 1.0e-5f; }));
    EXPECT_NEAR (macro2->getValue(), macro->getValue(), 1.0e-5f);

    // Away from the knobs: Macro 2 (757, 6, 75, 66) is no longer hovered.
    const auto knob2 = areaOf (*editor, 757, 6, 75, 66);
    shown = x11::picture (display, knob2);
    x11::leftClickAt (display, origin.x + 990, origin.y + 640);
    EXPECT_TRUE (dispatchUntilRedrawn (display, knob2, shown));
    x11::screenshot ("vst3-header.png");

    // Bypass off again; a new editor shows the same values and its controls work at once.
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 547, origin.y + 89));
    EXPECT_TRUE (dispatchUntil ([&] { return bypass->getValue() == bypassBefore; }));
    EXPECT_EQ (bypass->getValue(), bypassBefore);
    const auto macroValue = macro->getValue();
    editor->removeFromDesktop();
    editor.reset();

    editor.reset (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (showDrawn (*editor));
    EXPECT_EQ (macro->getValue(), macroValue);
    const auto reopened = editor->getScreenPosition();
    ASSERT_TRUE (x11::wheelAt (display, reopened.x + 713, reopened.y + 39, false));
    EXPECT_TRUE (dispatchUntil ([&] { return std::abs (macro->getValue() - juce::jmax (0.0f, macroValue - 0.05f)) <= 0.01f; }));
    EXPECT_NEAR (macro->getValue(), juce::jmax (0.0f, macroValue - 0.05f), 0.01f);
    x11::screenshot ("vst3-header-reopened.png");

    XCloseDisplay (display);
    editor->removeFromDesktop();
    editor.reset();
    plugin.reset();
}

// The preset bar's next button, pressed with the X pointer, loads a user preset from the
// temporary home; the host hears the new value.
TEST (Vst3EditorWindow, NextPresetLoadsAUserPresetAndTheHostSeesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    const auto preset = juce::File (home.path).getChildFile (".config/ZuvoAudio/Quorvel/User Presets/Warm.quorvel");
    preset.getParentDirectory().createDirectory();
    preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state>\r\n  <param id=\"Mix\" val=\"0.3\"/>\r\n</state>\r\n");

    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    auto* mix = quorvel::test::findParameterWithIdentifier (*plugin, "Mix");
    ASSERT_NE (mix, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (showDrawn (*editor));

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto origin = editor->getScreenPosition();
    HostParameterSpy spy (*mix);

    // The next button lies at (399, 72, 35, 35), the preset's name left of it.
    const auto nameArea = areaOf (*editor, 100, 72, 290, 35);
    const auto nameBefore = x11::picture (display, nameArea);
    ASSERT_TRUE (x11::leftClickAt (display, origin.x + 416, origin.y + 89));
    EXPECT_TRUE (dispatchUntil ([&] { return std::abs (mix->getValue() - 0.3f) < 1.0e-4f; }));
    EXPECT_FALSE (spy.events.empty());
    // The bar shows the preset's name.
    EXPECT_TRUE (dispatchUntilRedrawn (display, nameArea, nameBefore));
    x11::screenshot ("vst3-preset-bar.png");

    XCloseDisplay (display);
    editor->removeFromDesktop();
    editor.reset();
    plugin.reset();
}

// For every theme colour and at two scales: an editor opened on a settings file holding the
// colour looks exactly as it does once the colour is chosen by clicking.
TEST (Vst3EditorWindow, AStoredThemeColourLooksAsWhenChosen)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    x11::EditorSession session;
    session.settingsFile = home.settingsFile();
    session.runUntil = [] (const std::function<bool()>& condition) { return dispatchUntil (condition); };
    session.open = [&]
    {
        editor.reset (plugin->createEditorIfNeeded());
        showDrawn (*editor);
        const auto origin = editor->getScreenPosition();
        return x11::EditorOnScreen { origin.x, origin.y, 1.0 };
    };
    session.close = [&]
    {
        editor->removeFromDesktop();
        editor.reset();
    };

    // At this height and with the trademark line the About lists start at y 8.
    x11::expectStoredThemesLookAsChosen (display, session, 8, 1.0, "1");
    x11::expectStoredThemesLookAsChosen (display, session, 8, 1.5, "1.5");

    XCloseDisplay (display);
    plugin.reset();
}
