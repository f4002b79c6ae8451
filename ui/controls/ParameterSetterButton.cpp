/*
 * Draws a choice button whose highlight follows its parameter. The click that sets the index comes
 * from the choice-set listener built first in the initialiser list. A value-tree callback
 * recomputes `selected` from the stored value and repaints, so the highlight follows changes from
 * any source.
 */
#include "ui/controls/ParameterSetterButton.h"

#include "parameters/Parameter.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
ParameterSetterButton::ParameterSetterButton (IComponentData& data, const juce::Identifier& parameterId, int index,
                                              const char* svgText)
    : choiceSetter (this, data.getParameter (parameterId), index),
      repaintOnMouse (*this),
      parameterValues (data.getParameterValuesModel()),
      icon (svgText, true)
{
    auto* parameter = data.getParameter (parameterId);
    // A missing parameter falls back to a default 0 to 1 range.
    const auto range = parameter != nullptr ? parameter->getNormalisableRange() : juce::NormalisableRange<float>();

    parameterValues.addCallback (
        parameterId,
        [this, range, index] (const juce::var& v)
        {
            // The stored value is normalised. It is clamped, with void read as 0, then mapped to
            // the real range and rounded. For example, with range 0 to 3, a stored 0.34 gives
            // 1.02, so the button for index 1 is selected.
            const auto value = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v.isVoid() ? 0.0f : (float) (double) v));
            selected = std::isfinite (value) && index == (int) std::lround (value);
            repaint();
        },
        true);
}

ParameterSetterButton::~ParameterSetterButton() = default;

void ParameterSetterButton::paint (juce::Graphics& g)
{
    const auto colour = findStateColour (*this);

    if (selected || isMouseOver (false))
    {
        // The tint is stronger when selected (alpha 0x40) than on hover alone (0x1A).
        g.setColour (colour.withAlpha ((juce::uint8) (selected ? 0x40 : 0x1A)));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }

    g.setColour (colour.withAlpha ((juce::uint8) 0xFF));
    // The icon sits in a 12 px band centred vertically across the full width. For example, a
    // height of 30 puts it at y 9.
    icon.bounds = { 0.0f, (float) ((getHeight() - 12) / 2), (float) getWidth(), 12.0f };
    icon.draw (g);
}
} // namespace qvl
