#pragma once

// The harness for tests of real components: JUCE's GUI runs once per test process on the
// test thread (which is the message thread), on an X display of the process's own, and input
// reaches components through their peer, so that JUCE's own dispatch decides who hears what.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace quorvel::test
{
// A deadline for what a loaded, instrumented machine may be slow to do: long enough never to
// be reached while the behaviour is right, short enough that a real hang still fails the test.
constexpr int generousTimeoutMs = 20000;

// Runs the message loop for the given time. Only for tests of elapsed time itself (a blink, a
// delay that must not have run out yet); each use says what elapsed time it tests. Anything
// else waits for what it needs with the helpers below.
void pump (int milliseconds);

// Runs the message loop until the condition holds or the time is up; answers the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = generousTimeoutMs);

// Runs the message loop until every message posted before the call has been dispatched (a
// marker posted now has come back), repeated `rounds` times so that what those messages posted
// in turn is carried over too: async updates, deferred popup removals, callAsync.
// A deadline passed fails the test.
void flushMessages (int rounds = 2);

// Runs the message loop until a timer of the given period started now has fired `ticks` times,
// then flushes the messages. JUCE calls due timers in the order of their countdowns, and a timer
// started now is queued behind every running one with the same or a shorter period, so each of
// those (the models' and views' 16 ms refreshes) has fired at least as often by then.
// A deadline passed fails the test.
void waitForTimerTicks (int ticks, int periodMs = 16);

// Waits for the editor's refresh to have carried a change through: two passes of every 16 ms
// timer (the values model mirrors, a view's own timer reads the mirror) and the messages they
// posted.
inline void waitForRefresh() { waitForTimerTicks (2); }

// Runs a probe once, a given delay after it is made, from a JUCE timer of its own: a test of a
// delay that must (or must not) have run out by then. JUCE calls due timers in the order of
// their remaining countdowns, so a timer that was due before the probe has fired by the time it
// runs and one due after it has not, however late a loaded machine calls them both.
class TimerProbe : private juce::Timer
{
public:
    TimerProbe (int delayMilliseconds, std::function<void()> probeToRun);
    ~TimerProbe() override;

    bool hasRun() const noexcept { return run; }
    // Runs the message loop until the probe has run; a deadline passed fails the test.
    void waitUntilRun();

private:
    void timerCallback() override;

    int delay;
    std::function<void()> probe;
    bool run = false;
};

// Where screenshots go: a folder in the build tree.
juce::File artefactFolder();

// Puts a component on the desktop as a window of its own and feeds it input through its peer.
// Positions are given in the coordinates of any component inside the window.
class TestWindow
{
public:
    explicit TestWindow (juce::Component& content, juce::Point<int> screenPosition = { 100, 100 });
    ~TestWindow();

    juce::Component& getContent() const noexcept { return content; }
    juce::ComponentPeer& getPeer() const;

    // Keyboard modifiers (ctrl, shift, alt) held for every following event.
    void setKeyboardModifiers (juce::ModifierKeys modifiers);

    void move (const juce::Component& target, juce::Point<float> position);
    void press (const juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    // A move with the buttons still held.
    void drag (const juce::Component& target, juce::Point<float> position);
    // Changes the held buttons without moving; releasing the last one sends the mouse-up.
    void setButtons (const juce::Component& target, juce::Point<float> position, juce::ModifierKeys buttons);
    void release (const juce::Component& target, juce::Point<float> position);
    void click (const juce::Component& target, juce::Point<float> position,
                juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
    void wheel (const juce::Component& target, juce::Point<float> position, float deltaY, float deltaX = 0.0f);
    bool key (const juce::KeyPress& keyPress);

    // A touch source (index 1 and up) resting on or leaving a point, without a button.
    void touch (const juce::Component& target, juce::Point<float> position, bool down, int touchIndex = 0);

    // Moves the pointer outside every component of the window.
    void leave();

    // Moves the clock of the injected events past the double-click interval, so that the next
    // press starts a new click instead of counting with the last one: JUCE counts clicks by the
    // events' times, so no real time needs to pass.
    void startNewClick();

    // The window drawn by its components at the given scale, without the window system.
    juce::Image snapshot (float scale = 1.0f) const;
    juce::File saveScreenshot (const juce::String& name, float scale = 1.0f) const;

    // What the X server shows in the window once pending repaints are done: the picture a
    // user sees, painted through the ordinary repaint path.
    juce::Image screenImage() const;
    // Waits until the window has no paint on its way to the X server.
    void waitForPaintsToLand() const;
    // Paints every region that waits for a repaint now, once the last picture has landed: what
    // a repaint asked for so far has then been painted.
    void paintPendingNow() const;
    juce::File saveScreenImage (const juce::String& name) const;

private:
    void send (juce::MouseInputSource::InputSourceType type, const juce::Component& target,
               juce::Point<float> position, juce::ModifierKeys buttons, int touchIndex = 0);
    void warpRealPointer();
    juce::Point<float> toPeer (const juce::Component& target, juce::Point<float> position) const;
    juce::int64 nextTime();

    juce::Component& content;
    juce::ModifierKeys keyboardModifiers;
    juce::ModifierKeys heldButtons;
    juce::Point<float> lastPeerPosition;
    juce::int64 lastTime = 0;
};

// Records what a processor's listeners hear of its parameters: change gestures and values.
class GestureSpy : private juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };

    struct Event
    {
        Kind kind;
        juce::String parameterId;
        float value;
    };

    explicit GestureSpy (juce::AudioProcessor& processor);
    ~GestureSpy() override;

    std::vector<Event> events;

    int count (Kind kind, const juce::String& parameterId = {}) const;
    std::vector<float> values (const juce::String& parameterId = {}) const;
    // Every begin is followed by its end before the next begin, and none is left open.
    bool bracketsBalanced() const;
    void clear() { events.clear(); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    juce::String idOf (int index) const;

    juce::AudioProcessor& processor;
};

// Reads one pixel of an image as ARGB.
juce::uint32 pixelAt (const juce::Image& image, int x, int y);
} // namespace quorvel::test
