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
// Runs the message loop for the given time.
void pump (int milliseconds);

// Runs the message loop until the condition holds or the time is up; answers the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000);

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

    // What the window shows, drawn by its components at the given scale.
    juce::Image snapshot (float scale = 1.0f) const;
    juce::File saveScreenshot (const juce::String& name, float scale = 1.0f) const;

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
