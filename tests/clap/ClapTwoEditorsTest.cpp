// Two instances of the CLAP deliverable in one host process, each with its own host window,
// both editors open side by side and hovered with the X server's own pointer (RUN_SERIAL, as the
// other editor-window tests).

#include "ClapEditorWindowSupport.h"
#include "tests/EditorWindowChecks.h"

#include <chrono>
#include <fstream>
#include <memory>

using namespace quorvel::test;

namespace
{
// One plug-in instance with its own host, as a host gives each instance, and its window.
struct HostedEditor
{
    HostedEditor (const ClapModule& module, int x, int y) : parent (760, 500, x, y), instance (module, host)
    {
        gui = instance.extension<clap_plugin_gui_t> (CLAP_EXT_GUI);
    }

    void open()
    {
        ASSERT_NE (gui, nullptr);
        ASSERT_NO_FATAL_FAILURE (openEditorIn (parent, host, *instance, *gui));
        const auto child = x11::firstChild (parent.display, parent.window);
        onScreen = { child.x, child.y, 0.75 };
    }

    void close()
    {
        gui->destroy (&*instance);
        host.runMainLoop (*instance, 5, 5);
    }

    x11::ParentWindow parent;
    ClapTestHost host;
    ClapInstance instance;
    const clap_plugin_gui_t* gui = nullptr;
    x11::EditorOnScreen onScreen;
};

void writeScale (const x11::TemporaryHome& home, const char* scale)
{
    std::filesystem::create_directories (home.path + "/.config/ZuvoAudio");
    std::ofstream out (home.settingsFile());
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Scale\" val=\"" << scale << "\"/>\n</PROPERTIES>\n";
}
} // namespace

// Each window's area bars, a macro knob and an effect knob, hovered in turn: only that window's
// control brightens and only its tooltip line is written; after either editor closes, the other
// still answers.
TEST (ClapEditorWindow, TwoEditorsInOneProcessEachAnswerOnlyTheirOwnPointer)
{
    x11::TemporaryHome home;
    // At 75 % two editors fit side by side on the test display.
    writeScale (home, "0.75");

    ClapModule module;
    auto a = std::make_unique<HostedEditor> (module, 0, 0);
    auto b = std::make_unique<HostedEditor> (module, 800, 400);
    if (a->parent.display == nullptr)
        GTEST_SKIP() << "no X display; scripts/test.sh runs this under xvfb-run";

    auto* display = a->parent.display;
    ASSERT_NO_FATAL_FAILURE (a->open());
    ASSERT_NO_FATAL_FAILURE (b->open());

    std::vector<HostedEditor*> open { a.get(), b.get() };
    const x11::RunUntil runUntil = [&] (const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            for (auto* editor : open)
                editor->host.runMainLoop (*editor->instance, 1, 5);
        }
        return true;
    };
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
    x11::screenshot ("clap-two-editors.png");

    // The second closes: the first still answers.
    b->close();
    open = { a.get() };
    for (const auto& control : { x11::lfoBar, x11::macroKnob, x11::effectKnob })
        x11::expectHoverReachesOnly (display, screens(), 0, control, runUntil);

    // The second opens again and the first closes: the second still answers.
    ASSERT_NO_FATAL_FAILURE (b->open());
    open = { a.get(), b.get() };
    x11::expectHoverReachesOnly (display, screens(), 1, x11::lfoBar, runUntil);
    a->close();
    open = { b.get() };
    for (const auto& control : { x11::transformBar, x11::macroKnob, x11::effectKnob, x11::lfoBar })
        x11::expectHoverReachesOnly (display, screens(), 0, control, runUntil);

    b->close();
    EXPECT_EQ (a->host.threadViolations.load() + b->host.threadViolations.load(), 0);
}
