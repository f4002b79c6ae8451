/*
 * Paints a modulation amount's knob as a filled disc with a wedge that runs from straight up to
 * the angle of the knob's value.
 */
#include "ui/controls/ModulationSlider.h"

#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
ModulationSlider::ModulationSlider (IComponentData& data, const juce::Identifier& amountId)
    : Slider (data, amountId),
      sourceHover (data, amountId, false)
{
}

ModulationSlider::~ModulationSlider()
{
    // Detaches the hover listener from this knob, in case the knob's owner added it here.
    removeMouseListener (&sourceHover);
}

void ModulationSlider::paintSlider (juce::Graphics& g, float value)
{
    const auto s = juce::jmin (getWidth(), getHeight());
    const auto e = (float) juce::jmax (0, s - 2);
    const auto area = juce::Rectangle<float> ((float) ((getWidth() - s) / 2 + 1), (float) ((getHeight() - s) / 2 + 1), e, e);

    const juce::NormalisableRange<float> angles (-juce::MathConstants<float>::pi, juce::MathConstants<float>::pi);
    const auto a0 = angles.convertFrom0to1 (0.5f);
    // 0.5 maps to angle 0, straight up, while 0 and 1 both map to the bottom. For example, 0.75
    // gives π/2, a wedge on the right side. A value that is not finite falls back to 0.5, which
    // draws an empty wedge.
    const auto a1 = angles.convertFrom0to1 (std::isfinite (value) ? value : 0.5f);

    juce::Path wedge;
    wedge.addPieSegment (area, juce::jmin (a0, a1), juce::jmax (a0, a1), 0.0f);

    g.setColour (findComponentColour (*this, ThemeColourId::Background));
    g.fillEllipse (area);
    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    g.fillPath (wedge);
    g.drawEllipse (area, 1.0f);
}
} // namespace qvl
