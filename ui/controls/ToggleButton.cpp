/*
 * Paints the small circle toggle and the bypass button, both drawn from the bool state that the
 * visualizer base reads from the parameter-values tree. The bypass button also watches that value.
 * A nonzero value starts a 500 ms timer that flips blinkOn and repaints; zero or void stops the
 * timer and clears the flag.
 */
#include "ui/controls/ToggleButton.h"

#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

namespace qvl
{
ToggleButton::ToggleButton (IComponentData& data, const juce::Identifier& parameterId)
    : exl::ToggleButtonVisualizer (data.getParameterValuesModel(), parameterId),
      toggleListener (*this, data.getParameter (parameterId)),
      repaintOnMouse (*this)
{
}

ToggleButton::~ToggleButton() = default;

juce::Rectangle<float> ToggleButton::getCircle() const
{
    // A 10 px square centred with integer division: a 25 x 20 button places the circle at (7, 5).
    return juce::Rectangle<int> ((getWidth() - 10) / 2, (getHeight() - 10) / 2, 10, 10).toFloat();
}

void ToggleButton::paintToggle (juce::Graphics& g, bool on)
{
    // Hovering or dragging switches to the MouseOver colour.
    g.setColour (findComponentColour (*this, isMouseOverOrDragging() ? ThemeColourId::MouseOver : ThemeColourId::Normal));
    const auto r = getCircle();
    if (on)
        g.fillEllipse (r);
    g.drawEllipse (r, 1.0f);
}

BypassBytton::BypassBytton (IComponentData& data, const juce::Identifier& parameterId)
    : ToggleButton (data, parameterId),
      parameterValues (data.getParameterValuesModel())
{
    parameterValues.addCallback (
        parameterId,
        [this] (const juce::var& value)
        {
            // A void value counts as off.
            if (! value.isVoid() && (double) value != 0.0)
            {
                blinkOn = true;
                // Blinking starts in the lit phase; a later nonzero value restarts the timer.
                startTimer (500);
            }
            else
            {
                blinkOn = false;
                stopTimer();
            }
        },
        true);
}

BypassBytton::~BypassBytton()
{
    // Stops timer callbacks before the members they touch are destroyed.
    stopTimer();
}

void BypassBytton::timerCallback()
{
    blinkOn = ! blinkOn;
    repaint();
}

bool BypassBytton::isPressed() const
{
    // Checks every mouse source, so a touch or pen press over the button also counts.
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.getComponentUnderMouse() == this && source.getCurrentModifiers().isAnyMouseButtonDown())
            return true;
    return false;
}

void BypassBytton::paintToggle (juce::Graphics& g, bool on)
{
    // Insets the box 2 px, clamping its size at zero on tiny buttons.
    const juce::Rectangle<float> r (2.0f, 2.0f, (float) juce::jmax (0, getWidth() - 4), (float) juce::jmax (0, getHeight() - 4));
    const auto colour = findStateColour (*this);
    g.setColour (colour);
    g.drawText (on ? "Bypassed" : "Active", r, juce::Justification::centred, true);

    // The faint fill shows while the button is pressed or during the lit half of the blink.
    if (isPressed() || blinkOn)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x26));
        g.fillRoundedRectangle (r, 5.0f);
    }

    if (isMouseOver (false))
    {
        g.setColour (colour);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
    }
}
} // namespace qvl
