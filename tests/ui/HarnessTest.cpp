/*
 * Tests the UI harness itself. A Recorder listener logs each mouse event with the name of the
 * component hit, and Filled paints one solid colour so that screenshot pixels can be checked.
 * TestWindow drives move, click, wheel, leave and key input through a real window. The second test
 * shows that a component must hold keyboard focus before TestWindow::key reaches it.
 */
#include "UiTestHarness.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
// Each callback appends one line of the form "kind name [details]". eventComponent is the
// component that was hit, so the log shows whether the parent or the nested child received the
// event.
struct Recorder : juce::MouseListener
{
    juce::StringArray seen;
    void mouseEnter (const juce::MouseEvent& e) override { seen.add ("enter " + e.eventComponent->getName()); }
    void mouseExit (const juce::MouseEvent& e) override { seen.add ("exit " + e.eventComponent->getName()); }
    // The position is relative to eventComponent. A click at {5, 6} in the child logs "5, 6", not
    // the parent-relative (55, 46).
    void mouseDown (const juce::MouseEvent& e) override { seen.add ("down " + e.eventComponent->getName() + " " + e.position.toString()); }
    void mouseUp (const juce::MouseEvent& e) override { seen.add ("up " + e.eventComponent->getName()); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        // The " ctrl" suffix comes from the modifiers that the test sets on the window with
        // setKeyboardModifiers, not from a real keyboard.
        seen.add ("wheel " + e.eventComponent->getName() + " " + juce::String (w.deltaY) + (e.mods.isCtrlDown() ? " ctrl" : ""));
    }
};

struct Filled : juce::Component
{
    explicit Filled (juce::Colour c) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }
    juce::Colour colour;
};
} // namespace

// The harness itself: input reaches nested listeners through JUCE's own dispatch, with the
// position relative to the child that was hit, and a screenshot is the window's own picture.
TEST (UiHarness, InjectedInputReachesNestedListenersAndScreenshotsShowTheWindow)
{
    Filled parent (juce::Colours::red);
    parent.setName ("parent");
    parent.setSize (100, 80);
    Filled child (juce::Colours::blue);
    child.setName ("child");
    child.setBounds (50, 40, 30, 20);
    parent.addAndMakeVisible (child);

    Recorder recorder;
    // Passing true also delivers events that hit nested children; without it the child's enter,
    // down, up and exit lines would be missing.
    parent.addMouseListener (&recorder, true);

    TestWindow window (parent);
    window.setKeyboardModifiers (juce::ModifierKeys::ctrlModifier);
    window.move (child, { 5, 5 });
    window.click (child, { 5, 6 });
    window.wheel (parent, { 10, 10 }, 0.5f);
    window.leave();
    // The recorder is declared after parent, so it is destroyed first; removing it here keeps
    // parent from holding a pointer to a dead listener.
    parent.removeMouseListener (&recorder);

    // The wheel at a spot in parent outside the child makes the pointer leave the child and enter
    // the parent, and leave() then exits the parent.
    const juce::StringArray expected { "enter child", "down child 5, 6", "up child", "exit child",
                                       "enter parent", "wheel parent 0.5 ctrl", "exit parent" };
    EXPECT_EQ (recorder.seen, expected) << recorder.seen.joinIntoString (" | ");

    // At scale 2 the 100 px wide window gives 200 px. Pixel (10, 10) maps to (5, 5) in parent and
    // is opaque red; (110, 90) maps to (55, 45), inside the child's 50..80 by 40..60 bounds, so it
    // is opaque blue.
    const auto file = window.saveScreenshot ("harness", 2.0f);
    const auto image = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 200);
    EXPECT_EQ (pixelAt (image, 10, 10), 0xFFFF0000u);
    EXPECT_EQ (pixelAt (image, 110, 90), 0xFF0000FFu);
}

TEST (UiHarness, KeysReachTheFocusedComponent)
{
    struct Keys : Filled
    {
        Keys() : Filled (juce::Colours::grey) { setWantsKeyboardFocus (true); }
        bool keyPressed (const juce::KeyPress& k) override
        {
            pressed.add (k.getTextDescription());
            return true;
        }
        juce::StringArray pressed;
    } keys;
    keys.setSize (50, 50);

    TestWindow window (keys);
    keys.grabKeyboardFocus();
    // The key is only sent once focus has arrived, since a key reaches only the focused component.
    pumpUntil ([&] { return keys.hasKeyboardFocus (false); });
    // key returns true because keyPressed consumed the event; the press is described as "ctrl +
    // A".
    EXPECT_TRUE (window.key (juce::KeyPress ('a', juce::ModifierKeys::ctrlModifier, 'a')));
    EXPECT_EQ (keys.pressed, juce::StringArray ({ "ctrl + A" }));
}
