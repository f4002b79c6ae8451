// Instances of the VST3 deliverable in one host process, their editors open side by side and
// driven with the X server's own pointer (RUN_SERIAL, as the other editor-window tests). The host
// hands every editor the same run loop, as JUCE-based hosts do.

#include "Vst3EditorWindowSupport.h"
#include "Vst3Host.h"
#include "tests/EditorWindowChecks.h"

#include <atomic>
#include <thread>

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

// Editors open at 75 %, where three fit on the test display, also with an area expanded.
void openAtThreeQuarters (const x11::TemporaryHome& home)
{
    const auto settings = juce::File (home.settingsFile());
    settings.getParentDirectory().createDirectory();
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"Scale\" val=\"0.75\"/>\n</PROPERTIES>\n");
}

std::vector<x11::EditorOnScreen> screensOf (const std::vector<HostedEditor*>& open)
{
    std::vector<x11::EditorOnScreen> screens;
    for (auto* editor : open)
        screens.push_back (editor->onScreen);
    return screens;
}

// Plays silence through every plug-in on a thread of its own, block by block at about the pace
// of real time, so that the voices move as they do in a session.
class AudioPlaying
{
public:
    explicit AudioPlaying (std::vector<juce::AudioPluginInstance*> pluginsToPlay)
        : plugins (prepared (std::move (pluginsToPlay))),
          thread ([this]
          {
              juce::AudioBuffer<float> buffer (2, 512);
              juce::MidiBuffer midi;
              while (! stopping)
              {
                  for (auto* plugin : plugins)
                  {
                      buffer.clear();
                      plugin->processBlock (buffer, midi);
                  }
                  // A fixed pause on purpose: elapsed time is what is played here, about real
                  // time (512 samples at 48 kHz last 10.7 ms), not a wait for something.
                  std::this_thread::sleep_for (std::chrono::milliseconds (10));
              }
          })
    {
    }

    ~AudioPlaying()
    {
        stopping = true;
        thread.join();
    }

private:
    static std::vector<juce::AudioPluginInstance*> prepared (std::vector<juce::AudioPluginInstance*> plugins)
    {
        for (auto* plugin : plugins)
            plugin->prepareToPlay (48000.0, 512);
        return plugins;
    }

    const std::vector<juce::AudioPluginInstance*> plugins;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

// Places of the checks below, at scale 1 with both areas collapsed.
const x11::EditorPlace lfoArrow { "Monophonic Modulators arrow", 6, 113, 35, 35 };
const x11::EditorPlace voicesView { "vector space 1 voices", 60, 215, 220, 220 };
constexpr int collapsedHeight = 657, lfoExpandedHeight = 739;

// What a user checks of an editor left open: it answers the pointer (hovered controls brighten
// and write its own tooltip line, the LFO area's arrow expands the area and collapses it again)
// and its voices keep moving.
void expectStillWorking (Display* display, const std::vector<HostedEditor*>& open, size_t which)
{
    SCOPED_TRACE ("editor " + std::to_string (which) + " of " + std::to_string (open.size()) + " open");
    const x11::RunUntil runUntil = [] (const std::function<bool()>& condition) { return dispatchUntil (condition); };
    const auto screens = screensOf (open);
    for (const auto& control : { x11::lfoBar, x11::macroKnob })
        x11::expectHoverReachesOnly (display, screens, which, control, runUntil);

    auto& editor = *open[which]->editor;
    const auto& screen = screens[which];
    const auto height = [&] { return editor.getHeight(); };
    const auto arrowX = (int) std::lround ((lfoArrow.x + lfoArrow.width / 2.0) * screen.scale);
    const auto arrowY = (int) std::lround ((lfoArrow.y + lfoArrow.height / 2.0) * screen.scale);
    // The host rounds the scaled window's size its own way: within a pixel.
    const auto near = [&] (int h) { return std::abs (height() - h * screen.scale) <= 1.0; };
    const auto collapsed = height();
    ASSERT_TRUE (near (collapsedHeight)) << height();
    ASSERT_TRUE (x11::leftClickAt (display, screen.x + arrowX, screen.y + arrowY));
    EXPECT_TRUE (dispatchUntil ([&] { return near (lfoExpandedHeight); })) << "expanded to " << height();
    ASSERT_TRUE (x11::leftClickAt (display, screen.x + arrowX, screen.y + arrowY));
    EXPECT_TRUE (dispatchUntil ([&] { return height() == collapsed; })) << "collapsed to " << height();

    // Three different pictures of the voices, one after another.
    auto last = screen.grab (display, voicesView);
    int changes = 0;
    EXPECT_TRUE (dispatchUntil ([&]
                                {
                                    auto now = screen.grab (display, voicesView);
                                    if (now != last)
                                        ++changes, last = std::move (now);
                                    return changes >= 3;
                                }))
        << "the voices changed " << changes << " times";
}
} // namespace

// Each window's area bars, a macro knob and an effect knob, hovered in turn: only that window's
// control answers and only its tooltip line is written; a reopened editor and the other one still
// answer.
TEST (Vst3EditorWindow, TwoEditorsInOneProcessEachAnswerOnlyTheirOwnPointer)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    openAtThreeQuarters (home);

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
    const auto screens = [&] { return screensOf (open); };

    for (size_t hovered : { 0u, 1u, 0u })
        for (const auto& control : { x11::lfoBar, x11::transformBar, x11::macroKnob, x11::effectKnob })
            x11::expectHoverReachesOnly (display, screens(), hovered, control, runUntil);
    x11::screenshot ("vst3-two-editors.png");

    // The second closes and opens again, as a host reopens a window: both still answer.
    b->close();
    ASSERT_NO_FATAL_FAILURE (b->open ({ 800, 400 }));
    for (size_t hovered : { 0u, 1u })
        for (const auto& control : { x11::lfoBar, x11::macroKnob, x11::effectKnob })
            x11::expectHoverReachesOnly (display, screens(), hovered, control, runUntil);

    XCloseDisplay (display);
    b->close();
    a->close();
}

// Closing one editor leaves every other one working, whichever closes: with two open, the first
// or the second; with three, the middle one.
TEST (Vst3EditorWindow, ClosingAnEditorLeavesTheOthersWorking)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no X display";

    x11::TemporaryHome home;
    openAtThreeQuarters (home);
    const std::vector<juce::Point<int>> places { { 0, 0 }, { 800, 0 }, { 400, 600 } };

    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    struct Case
    {
        size_t editors, closed;
    };
    for (const auto& c : { Case { 2, 1 }, Case { 2, 0 }, Case { 3, 1 } })
    {
        SCOPED_TRACE ("closing editor " + std::to_string (c.closed) + " of " + std::to_string (c.editors));
        std::vector<std::unique_ptr<HostedEditor>> hosted;
        std::vector<juce::AudioPluginInstance*> plugins;
        for (size_t i = 0; i < c.editors; ++i)
        {
            hosted.push_back (std::make_unique<HostedEditor>());
            ASSERT_NE (hosted.back()->plugin, nullptr);
            plugins.push_back (hosted.back()->plugin.get());
        }
        AudioPlaying audio (plugins);
        for (size_t i = 0; i < c.editors; ++i)
            ASSERT_NO_FATAL_FAILURE (hosted[i]->open (places[i]));

        hosted[c.closed]->close();
        std::vector<HostedEditor*> open;
        for (auto& h : hosted)
            if (h->editor != nullptr)
                open.push_back (h.get());
        for (size_t which = 0; which < open.size(); ++which)
            expectStillWorking (display, open, which);
        if (c.editors == 3)
            x11::screenshot ("vst3-two-of-three-editors.png");

        for (auto* h : open)
            h->close();
    }

    XCloseDisplay (display);
}
