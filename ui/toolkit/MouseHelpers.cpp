/*
 * Small mouse listeners that turn events on a component into callbacks, repaints or parameter
 * edits. Each one registers on its component when built, holds the component through a
 * SafePointer, and removes itself when destroyed only if the component still exists. The handlers
 * check that pointer and the component's enabled state before they act. The parameter helpers
 * bracket each write in a gesture through a ParameterHandler.
 */
#include "ui/toolkit/MouseHelpers.h"

namespace exl
{
MouseClickListener::MouseClickListener (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    // The true flag also delivers events from nested children, so a click on a child counts as a
    // click on the component.
    componentToWatch.addMouseListener (this, true);
}

MouseClickListener::~MouseClickListener()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}

void MouseClickListener::mouseUp (const juce::MouseEvent& e)
{
    auto* c = component.getComponent();
    if (c == nullptr || ! c->isEnabled() || ! onClick)
        return;

    // The event's position is relative to the child that received it.
    const auto position = e.eventComponent != nullptr ? c->getLocalPoint (e.eventComponent, e.position) : e.position;
    // A release dragged outside the component's bounds does not count as a click.
    if (c->contains (position))
        onClick (e.mods);
}

//==============================================================================
MouseHoverListener::MouseHoverListener (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    // Only the component's own enter and exit events reach this listener, not those of its
    // children.
    componentToWatch.addMouseListener (this, false);
}

MouseHoverListener::~MouseHoverListener()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}

void MouseHoverListener::mouseEnter (const juce::MouseEvent&)
{
    if (component != nullptr && component->isEnabled() && onHover)
        onHover (true);
}

void MouseHoverListener::mouseExit (const juce::MouseEvent&)
{
    if (component != nullptr && component->isEnabled() && onHover)
        onHover (false);
}

//==============================================================================
MouseEventRepaint::MouseEventRepaint (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    componentToWatch.addMouseListener (this, true);
}

MouseEventRepaint::~MouseEventRepaint()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}

void MouseEventRepaint::repaint()
{
    if (auto* c = component.getComponent())
        c->repaint();
}

//==============================================================================
ParameterToggleButtonListener::ParameterToggleButtonListener (juce::Component& componentToWatch,
                                                              juce::RangedAudioParameter* parameter)
    : handler (parameter),
      component (&componentToWatch)
{
    componentToWatch.addMouseListener (this, true);
}

ParameterToggleButtonListener::~ParameterToggleButtonListener()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
}

void ParameterToggleButtonListener::mouseUp (const juce::MouseEvent& e)
{
    // On a release, JUCE's modifiers still hold the button that was released, so this line tests
    // for a left click.
    if (component == nullptr || ! component->isEnabled() || ! e.mods.isLeftButtonDown())
        return;

    handler.beginChangeGesture();
    // Any value above 0.5 counts as on: 0.7 goes to 0, while 0.5 goes to 1.
    handler.setNormalisedValue (handler.getNormalisedValue() > 0.5f ? 0.0f : 1.0f);
    handler.endChangeGesture();
}

//==============================================================================
ChoiceSetListener::ChoiceSetListener (juce::Component* component, juce::RangedAudioParameter* parameter, int index)
    : handler (parameter),
      clickListener (*component)
{
    // The lambda captures this. clickListener is declared after handler, so it is destroyed first
    // and cannot call into a handler that is already gone.
    clickListener.onClick = [this, index] (const juce::ModifierKeys& modifiers)
    {
        if (! modifiers.isLeftButtonDown())
            return;
        handler.beginChangeGesture();
        handler.setValue ((float) index);
        handler.endChangeGesture();
    };
}
} // namespace exl
