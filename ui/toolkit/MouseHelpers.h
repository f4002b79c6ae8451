#pragma once

#include "ui/toolkit/ParameterHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace exl
{
// Each helper is owned by the control it listens to and registers on it. Its destructor
// removes it from that component when the component still exists.

// Calls onClick with the release's modifiers on a mouse release over the enabled component or
// one of its children, whatever the button.
class MouseClickListener : public juce::MouseListener
{
public:
    explicit MouseClickListener (juce::Component& component);
    ~MouseClickListener() override;

    std::function<void (const juce::ModifierKeys&)> onClick;

    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE (MouseClickListener)
};

// Calls onHover with true on enter and false on exit, while the component is enabled. Listens
// to the component alone.
class MouseHoverListener : public juce::MouseListener
{
public:
    explicit MouseHoverListener (juce::Component& component);
    ~MouseHoverListener() override;

    std::function<void (bool)> onHover;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE (MouseHoverListener)
};

// Repaints the whole component on every mouse event over it or its children.
class MouseEventRepaint : public juce::MouseListener
{
public:
    explicit MouseEventRepaint (juce::Component& component);
    ~MouseEventRepaint() override;

    void mouseMove (const juce::MouseEvent&) override { repaint(); }
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent&) override { repaint(); }
    void mouseDrag (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent&) override { repaint(); }
    void mouseDoubleClick (const juce::MouseEvent&) override { repaint(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { repaint(); }

private:
    void repaint();

    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE (MouseEventRepaint)
};

// Toggles a bool parameter on a left release anywhere after a press on the enabled component:
// to 0 when above 0.5, else to 1, in one gesture.
class ParameterToggleButtonListener : public juce::MouseListener
{
public:
    ParameterToggleButtonListener (juce::Component& component, juce::RangedAudioParameter* parameter);
    ~ParameterToggleButtonListener() override;

    void mouseUp (const juce::MouseEvent& e) override;

private:
    ParameterHandler handler;
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_NON_COPYABLE (ParameterToggleButtonListener)
};

// Sets a choice parameter to a fixed index on a left click, in one gesture.
class ChoiceSetListener
{
public:
    ChoiceSetListener (juce::Component* component, juce::RangedAudioParameter* parameter, int index);

private:
    ParameterHandler handler;
    MouseClickListener clickListener;

    JUCE_DECLARE_NON_COPYABLE (ChoiceSetListener)
};
} // namespace exl
