/*
 * Tests the mouse helpers by sending mouse events through a TestWindow to Box components placed on
 * a panel. Each case builds a fresh ToolkitTestProcessor, looks up a parameter by id, attaches a
 * listener, drives presses, drags, wheels, clicks or moves, and then checks the parameter value. A
 * GestureSpy on the processor records begin and end gestures, so the tests can count them and
 * check that they are balanced. The last test destroys helpers and components in both orders.
 */
#include "PopupTestSupport.h"
#include "ToolkitTestProcessor.h"
#include "UiTestHarness.h"
#include "ui/toolkit/DragArea.h"
#include "ui/toolkit/MouseHelpers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
using RotaryListener = exl::ParameterSliderListener<exl::RotaryParameterDragHandler<3>>;

// A rotary control as the controls build it: the component owns its listener.
struct Knob : Box
{
    // The listener is handed the knob itself as its component and a pointer to the parameter it
    // drags.
    explicit Knob (juce::RangedAudioParameter& parameter) : listener (*this, &parameter) {}
    RotaryListener listener;
};

// Holds the knob behind a unique_ptr so a test can destroy it in the middle of a drag while the
// panel and window stay alive.
struct KnobPanel
{
    // With the default bounds, knob point (30, -45) is panel point (280, 205), which the
    // interrupted-drag cases use to release on the panel.
    explicit KnobPanel (juce::RangedAudioParameter& parameter, juce::Rectangle<int> knobBounds = { 250, 250, 60, 60 })
        : knob (std::make_unique<Knob> (parameter))
    {
        panel.setSize (600, 700);
        knob->setBounds (knobBounds);
        panel.addAndMakeVisible (*knob);
    }

    Box panel { juce::Colours::black };
    std::unique_ptr<Knob> knob;
};

// Modifier sets that are passed as the pressed button, or as keyboard modifiers for fine control.
const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
const auto middle = juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier);
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
} // namespace

// The expected values imply that 125 px moves a 60 px control by 0.5, from 0.2 to 0.7, so a full
// sweep is 250 px. A 300 px control needs 150 px for the same 0.5, so a full sweep matches its
// height. With ctrl, 125 px moves it only 0.1.
TEST (RotarySlider, DragsInARealWindow)
{
    struct Case
    {
        const char* what;
        juce::Point<float> by;
        juce::ModifierKeys keys;
        int height;
        float expected;
    };
    // Up and right together: the right movement also raises the value, so 0.2 + 0.5 + 0.5 passes 1
    // and is clamped. Down: 0.2 - 0.5 is clamped to 0.
    const Case cases[] = {
        { "125 px up", { 0, -125 }, {}, 60, 0.7f },
        { "125 px up and right, clamped", { 125, -125 }, {}, 60, 1.0f },
        { "125 px down, clamped", { 0, 125 }, {}, 60, 0.0f },
        { "fine, 125 px up", { 0, -125 }, ctrl, 60, 0.3f },
        { "a 300 px control, 150 px up", { 0, -150 }, {}, 300, 0.7f },
    };

    for (const auto& c : cases)
    {
        ToolkitTestProcessor processor;
        auto& amount = processor.parameter ("Amount");
        amount.setValue (0.2f);
        GestureSpy spy (processor);
        // The knob starts at y 350, so a 300 px tall control still fits in the 700 px panel (350 +
        // 300 = 650).
        KnobPanel p (amount, { 250, 350, 60, c.height });
        TestWindow window (p.panel);
        // The modifiers are set before the press, so ctrl holds for the whole drag.
        window.setKeyboardModifiers (c.keys);

        const juce::Point<float> start { 30, 30 };
        window.press (*p.knob, start);
        // In five moves: the value changes from its current value at every step.
        for (int step = 1; step <= 5; ++step)
            window.drag (*p.knob, start + c.by * ((float) step / 5.0f));
        // Checked while the button is still down: no end gesture may be sent by the drags alone.
        EXPECT_EQ (spy.count (Kind::end), 0) << c.what << ": the gesture lasts until the release";
        window.release (*p.knob, start + c.by);

        EXPECT_NEAR (amount.getValue(), c.expected, 1.0e-5f) << c.what;
        EXPECT_EQ (spy.count (Kind::begin), 1) << c.what;
        EXPECT_EQ (spy.count (Kind::end), 1) << c.what;
        EXPECT_TRUE (spy.bracketsBalanced()) << c.what;
    }
}

// For Amount, a 0.25 notch moves the value by 0.05, or by 0.01 with ctrl. A zero delta is expected
// to step up as well, and 0.98 + 0.05 is clamped to 1. Stepped moves one step of 1/15 whether or
// not ctrl is held.
TEST (RotarySlider, WheelNotches)
{
    struct Case
    {
        const char* id;
        float from, deltaY;
        juce::ModifierKeys keys;
        float expected;
    };
    const Case cases[] = {
        { "Amount", 0.5f, 0.25f, {}, 0.55f },
        { "Amount", 0.5f, 0.25f, ctrl, 0.51f },
        { "Amount", 0.5f, -0.25f, {}, 0.45f },
        { "Amount", 0.5f, 0.0f, {}, 0.55f },
        { "Amount", 0.98f, 0.25f, {}, 1.0f },
        { "Stepped", 7.0f / 15.0f, 0.25f, {}, 8.0f / 15.0f },
        { "Stepped", 7.0f / 15.0f, 0.25f, ctrl, 8.0f / 15.0f },
        { "Stepped", 7.0f / 15.0f, -0.25f, {}, 6.0f / 15.0f },
    };

    for (const auto& c : cases)
    {
        ToolkitTestProcessor processor;
        auto& parameter = processor.parameter (c.id);
        parameter.setValue (c.from);
        GestureSpy spy (processor);
        KnobPanel p (parameter);
        TestWindow window (p.panel);
        window.setKeyboardModifiers (c.keys);
        // A single wheel event must make one complete gesture on its own, with a begin and a
        // matching end.
        window.wheel (*p.knob, { 10, 10 }, c.deltaY);

        const auto what = juce::String (c.id) + " " + juce::String (c.deltaY) + (c.keys.isCtrlDown() ? " ctrl" : "");
        EXPECT_NEAR (parameter.getValue(), c.expected, 1.0e-5f) << what;
        EXPECT_EQ (spy.count (Kind::begin), 1) << what;
        EXPECT_TRUE (spy.bracketsBalanced()) << what;
    }
}

TEST (RotarySlider, MiddleClickResetsAlsoWhenDisabledAndOtherButtonsDoNotDrag)
{
    ToolkitTestProcessor processor;
    auto& amount = processor.parameter ("Amount");
    GestureSpy spy (processor);
    KnobPanel p (amount);
    TestWindow window (p.panel);

    // The value is moved away from 0.2 so that the reset is visible. The middle click is sent
    // after the knob is disabled.
    amount.setValue (0.9f);
    p.knob->setEnabled (false);
    window.click (*p.knob, { 10, 10 }, middle);
    EXPECT_FLOAT_EQ (amount.getValue(), 0.2f);
    EXPECT_EQ (spy.count (Kind::begin), 1);
    EXPECT_TRUE (spy.bracketsBalanced());

    // Disabled: a left drag does nothing.
    spy.clear();
    window.press (*p.knob, { 30, 30 });
    window.drag (*p.knob, { 30, -50 });
    window.release (*p.knob, { 30, -50 });
    EXPECT_TRUE (spy.events.empty());

    // Once enabled again, a right-button drag must neither start a gesture nor change the value.
    p.knob->setEnabled (true);
    window.press (*p.knob, { 30, 30 }, right);
    window.drag (*p.knob, { 30, -50 });
    window.release (*p.knob, { 30, -50 });
    EXPECT_TRUE (spy.events.empty());
    EXPECT_FLOAT_EQ (amount.getValue(), 0.2f);
}

// Whatever happens during a drag, the host hears one begin and one end.
TEST (RotarySlider, InterruptedDragsCloseTheirGesture)
{
    struct Case
    {
        const char* what;
        std::function<void (TestWindow&, KnobPanel&)> duringDrag;
        float expected;
    };
    // Each case starts with a 50 px drag up, which moves the value from 0.2 to 0.4. The
    // second-button case drags a further 25 px, 75 px in all, to reach 0.5. Disabling or
    // destroying the knob freezes the value at 0.4.
    const Case cases[] = {
        { "a second button pressed", [] (TestWindow& w, KnobPanel& p)
          {
              w.setButtons (*p.knob, { 30, -20 }, left.withFlags (juce::ModifierKeys::rightButtonModifier));
              w.drag (*p.knob, { 30, -45 });
          },
          0.5f }, // JUCE sends no second mouse-down: the drag goes on
        { "the control disabled", [] (TestWindow& w, KnobPanel& p)
          {
              p.knob->setEnabled (false);
              w.drag (*p.knob, { 30, -45 });
          },
          0.4f },
        { "the control destroyed", [] (TestWindow& w, KnobPanel& p)
          {
              // Once the knob is gone, the move is sent to the panel at the panel point that
              // matches knob point (30, -45).
              p.knob.reset();
              w.drag (p.panel, { 280, 205 });
          },
          0.4f },
    };

    for (const auto& c : cases)
    {
        ToolkitTestProcessor processor;
        auto& amount = processor.parameter ("Amount");
        amount.setValue (0.2f);
        GestureSpy spy (processor);
        KnobPanel p (amount);
        TestWindow window (p.panel);

        window.press (*p.knob, { 30, 30 });
        window.drag (*p.knob, { 30, -20 });
        c.duringDrag (window, p);
        // The release goes to the panel because in the destroyed case the knob no longer exists.
        window.release (p.panel, { 280, 205 });
        // Pending messages are delivered before the counts are checked.
        flushMessages();

        EXPECT_EQ (spy.count (Kind::begin), 1) << c.what;
        EXPECT_EQ (spy.count (Kind::end), 1) << c.what;
        EXPECT_TRUE (spy.bracketsBalanced()) << c.what;
        EXPECT_NEAR (amount.getValue(), c.expected, 1.0e-5f) << c.what;
    }
}

// The Amount_Lfo1 drag must reach a full 1.0, yet its begin and end go only to the private
// processor's spy, and the host-side spy stays empty.
TEST (RotarySlider, PrivateParameterDragReachesOnlyTheDummyProcessor)
{
    ToolkitTestProcessor processor;
    GestureSpy hostSide (processor);
    GestureSpy privateSide (processor.privateProcessor());
    auto& amount = processor.parameter ("Amount_Lfo1");
    KnobPanel p (amount);
    TestWindow window (p.panel);
    window.press (*p.knob, { 30, 30 });
    window.drag (*p.knob, { 30, -95 });
    window.release (*p.knob, { 30, -95 });
    EXPECT_FLOAT_EQ (amount.getValue(), 1.0f);
    EXPECT_TRUE (hostSide.events.empty());
    EXPECT_EQ (privateSide.count (Kind::begin, "Amount_Lfo1"), 1);
    EXPECT_EQ (privateSide.count (Kind::end, "Amount_Lfo1"), 1);
}

TEST (ToggleListener, ReleasesWithTheLeftButton)
{
    struct Case
    {
        float from;
        juce::ModifierKeys button;
        bool releaseOutside, disabled;
        float expected;
    };
    // 0.5 counts as off and becomes 1, while 0.51 counts as on and becomes 0. A right press and a
    // disabled button leave the value unchanged.
    const Case cases[] = {
        { 0.5f, left, false, false, 1.0f },
        { 0.51f, left, false, false, 0.0f },
        { 0.0f, left, true, false, 1.0f }, // a release anywhere after a press on it
        { 0.0f, right, false, false, 0.0f },
        { 0.0f, left, false, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        ToolkitTestProcessor processor;
        auto& toggle = processor.parameter ("Toggle");
        toggle.setValue (c.from);
        GestureSpy spy (processor);
        Box panel;
        panel.setSize (300, 200);
        Box button;
        button.setBounds (20, 20, 50, 30);
        panel.addAndMakeVisible (button);
        Box label;
        label.setBounds (5, 5, 20, 10);
        button.addAndMakeVisible (label);
        exl::ParameterToggleButtonListener listener (button, &toggle);
        button.setEnabled (! c.disabled);

        TestWindow window (panel);
        // The press lands on the child label, so the listener must react to mouse events that come
        // from its component's children.
        window.press (label, { 5, 5 }, c.button);
        window.release (label, c.releaseOutside ? juce::Point<float> (200, 100) : juce::Point<float> (6, 6));
        EXPECT_FLOAT_EQ (toggle.getValue(), c.expected) << c.from;
        // A gesture is expected only when the value actually changes.
        EXPECT_EQ (spy.count (Kind::begin), c.expected != c.from ? 1 : 0) << c.from;
        EXPECT_TRUE (spy.bracketsBalanced());
    }
}

// Release points are given in the listened component's coordinates. The component spans 0 to 100
// and its child starts at 50, so a press at child (10, 10) is component (60, 60).
TEST (ClickListener, ReleasePositionRelativeToTheListenedComponent)
{
    struct Case
    {
        const char* what;
        bool onChild;
        juce::Point<float> press, releaseInParent;
        juce::ModifierKeys button;
        bool disabled;
        juce::String expected;
    };
    const Case cases[] = {
        { "inside", false, { 10, 10 }, { 20, 20 }, left, false, "left" },
        { "inside, right button", false, { 10, 10 }, { 20, 20 }, right, false, "right" },
        { "released outside", false, { 10, 10 }, { 150, 20 }, left, false, "" },
        { "on a child", true, { 10, 10 }, { 60, 60 }, left, false, "left" },
        // Child-relative, this release would lie inside; it lies outside the component.
        { "from a child to outside", true, { 10, 10 }, { 120, 60 }, left, false, "" },
        // Child-relative, this release would lie outside; it lies inside the component.
        { "from a child to elsewhere inside", true, { 10, 10 }, { 20, 20 }, left, false, "left" },
        { "disabled", false, { 10, 10 }, { 20, 20 }, left, true, "" },
    };
    for (const auto& c : cases)
    {
        Box panel;
        panel.setSize (300, 200);
        Box component;
        component.setBounds (0, 0, 100, 100);
        panel.addAndMakeVisible (component);
        Box child;
        child.setBounds (50, 50, 50, 50);
        component.addAndMakeVisible (child);

        juce::String clicked;
        exl::MouseClickListener listener (component);
        listener.onClick = [&] (const juce::ModifierKeys& m) { clicked = m.isLeftButtonDown() ? "left" : m.isRightButtonDown() ? "right" : "other"; };
        component.setEnabled (! c.disabled);

        TestWindow window (panel);
        // The cast gives both branches of the conditional the same type, juce::Component&.
        auto& pressed = c.onChild ? static_cast<juce::Component&> (child) : component;
        window.press (pressed, c.press, c.button);
        window.release (component, c.releaseInParent);
        EXPECT_EQ (clicked, c.expected) << c.what;
    }
}

// Moving from (50, 50) to (60, 60) stays over the component and must not log a second enter. Once
// the component is disabled, entering and leaving it logs nothing.
TEST (HoverListener, EnterAndExitWhileEnabled)
{
    Box panel;
    panel.setSize (300, 200);
    Box component;
    component.setBounds (10, 10, 100, 100);
    panel.addAndMakeVisible (component);
    Box child;
    child.setBounds (10, 10, 20, 20);
    component.addAndMakeVisible (child);

    juce::StringArray log;
    exl::MouseHoverListener listener (component);
    listener.onHover = [&] (bool over) { log.add (over ? "enter" : "exit"); };

    TestWindow window (panel);
    window.move (component, { 50, 50 });
    window.move (component, { 60, 60 });
    window.move (panel, { 250, 150 });
    component.setEnabled (false);
    window.move (component, { 50, 50 });
    window.move (panel, { 250, 150 });
    EXPECT_EQ (log, juce::StringArray ({ "enter", "exit" })) << log.joinIntoString (" ");
}

TEST (ChoiceSetListener, LeftClickSetsTheIndex)
{
    ToolkitTestProcessor processor;
    auto& shape = processor.parameter ("Shape");
    GestureSpy spy (processor);
    Box panel;
    panel.setSize (300, 200);
    Box option;
    option.setBounds (10, 10, 100, 30);
    panel.addAndMakeVisible (option);
    // The right click must leave Shape at 0, and the left click sets the normalized value to 1.
    exl::ChoiceSetListener listener (&option, &shape, 2);

    TestWindow window (panel);
    window.click (option, { 5, 5 }, right);
    EXPECT_FLOAT_EQ (shape.getValue(), 0.0f);
    window.click (option, { 5, 5 });
    EXPECT_FLOAT_EQ (shape.getValue(), 1.0f);
    EXPECT_EQ (spy.count (Kind::begin), 1);
    EXPECT_TRUE (spy.bracketsBalanced());
}

// Every helper leaves its component when it goes first, and does not touch a component that
// went first.
TEST (MouseHelpers, NoDanglingListenersInEitherOrder)
{
    ToolkitTestProcessor processor;
    auto& toggle = processor.parameter ("Toggle");

    using Make = std::function<std::shared_ptr<void> (juce::Component&)>;
    // Each factory returns a std::shared_ptr<void>, which still runs the helper's own destructor
    // when it is reset.
    const std::pair<const char*, Make> helpers[] = {
        { "click", [] (juce::Component& c) { return std::make_shared<exl::MouseClickListener> (c); } },
        { "hover", [] (juce::Component& c) { return std::make_shared<exl::MouseHoverListener> (c); } },
        { "repaint", [] (juce::Component& c) { return std::make_shared<exl::MouseEventRepaint> (c); } },
        { "toggle", [&] (juce::Component& c) { return std::make_shared<exl::ParameterToggleButtonListener> (c, &toggle); } },
        { "choice set", [&] (juce::Component& c) { return std::make_shared<exl::ChoiceSetListener> (&c, &toggle, 1); } },
        { "drag area", [] (juce::Component& c) { return std::make_shared<exl::DragArea> (c); } },
        { "rotary", [&] (juce::Component& c) { return std::make_shared<RotaryListener> (c, &toggle); } },
    };

    for (const auto& [name, make] : helpers)
    {
        Box panel;
        panel.setSize (300, 200);
        auto component = std::make_unique<Box>();
        component->setBounds (10, 10, 100, 100);
        panel.addAndMakeVisible (*component);
        TestWindow window (panel);

        // In the first order the helper goes first, and the click and wheel that follow must not
        // reach the destroyed helper.
        auto helper = make (*component);
        helper.reset();
        window.click (*component, { 20, 20 });
        window.wheel (*component, { 20, 20 }, 0.5f);

        // In the second order the component goes first, and then the helper is destroyed after its
        // component.
        helper = make (*component);
        component.reset();
        helper.reset();
        // The test passes simply by reaching this point for every helper, and the name labels the
        // output.
        SUCCEED() << name;
    }
}
