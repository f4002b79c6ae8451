// Two instances of the VST3 deliverable in one host process, both editors open side by side and
// hovered with the X server's own pointer (RUN_SERIAL, as the other editor-window tests).

#include "Vst3EditorWindowSupport.h"
#include "Vst3Host.h"
#include "tests/EditorWindowChecks.h"

using quorvel::test::dispatchUntil;
using quorvel::test::loadQuorvelVst3;
namespace x11 = quorvel::test::x11;

namespace
{
struct HostedEditor
{
    void open (juce::Point<int> position)
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (position);
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (dispatchUntil ([&] { return editor->isShowing(); }));
        const auto origin = editor->getScreenPosition();
        onScreen = { origin.x, origin.y, 0.75 };
    }

    void close()
    {
        editor->removeFromDesktop();
        editor.reset();
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin = loadQuorvelVst3();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    x11::EditorOnScreen onScreen;
};
} // namespace

// Each window's area bars, a macro knob and an effect knob, hovered in turn: only that window's
// control answers and only its tooltip line is written; a reopened editor and the other one still
// answer.
TEST (Vst3EditorWindow, TwoEditorsInOneProcessEachAnswerOnlyTheirOwnPointer)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    // At 75 % two editors fit side by side on the test display.
    const auto settings = juce::File (home.settingsFile());
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Scale\" val=\"0.75\"/>\n</PROPERTIES>\n");

    auto a = std::make_unique<HostedEditor>();
    auto b = std::make_unique<HostedEditor>();
    ASSERT_TRUE (a->plugin != nullptr && b->plugin != nullptr);
    ASSERT_NO_FATAL_FAILURE (a->open ({ 0, 0 }));
    ASSERT_NO_FATAL_FAILURE (b->open ({ 800, 400 }));
    EXPECT_EQ (a->editor->getWidth(), 750);

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const std::vector<HostedEditor*> open { a.get(), b.get() };
    const x11::RunUntil runUntil = [] (const std::function<bool()>& condition) { return dispatchUntil (condition); };
    const auto screens = [&]
    {
        std::vector<x11::EditorOnScreen> result;
        for (auto* editor : open)
            result.push_back (editor->onScreen);
        return result;
    };

    for (size_t hovered : { 0u, 1u, 0u })
        for (const auto& control : { x11::lfoBar, x11::transformBar, x11::macroKnob, x11::effectKnob })
            x11::expectHoverReachesOnly (display, screens(), hovered, control, runUntil);
    x11::screenshot ("vst3-two-editors.png");

    // The second closes and opens again, as a host reopens a window: both still answer. (With one
    // of them closed the other gets no more events here: JUCE's VST3 client lets go of a run loop
    // that the host shares between its windows as soon as any of them closes.)
    b->close();
    ASSERT_NO_FATAL_FAILURE (b->open ({ 800, 400 }));
    for (size_t hovered : { 0u, 1u })
        for (const auto& control : { x11::lfoBar, x11::macroKnob, x11::effectKnob })
            x11::expectHoverReachesOnly (display, screens(), hovered, control, runUntil);

    XCloseDisplay (display);
    b->close();
    a->close();
}
