/*
 * Keeps a copy of one tree property and paints from it. A ValueTreeCallbacks registered with
 * callNow stores each new value and repaints, and the subclasses turn the stored var into a bool
 * or float before their own painting.
 */
#include "ui/toolkit/VisualizerBases.h"

namespace exl
{
ValueVisualizerBase::ValueVisualizerBase (juce::ValueTree tree, const juce::Identifier& property)
    : callbacks (std::make_unique<ValueTreeCallbacks> (std::move (tree)))
{
    // With callNow, currentValue is filled at once, void when the property is absent.
    callbacks->addCallback (property, [this] (juce::var newValue)
                            {
                                currentValue = std::move (newValue);
                                repaint();
                            },
                            true);
}

ValueVisualizerBase::~ValueVisualizerBase()
{
    callbacks.reset();
}

void ValueVisualizerBase::paint (juce::Graphics& g)
{
    paintValue (g, juce::var (currentValue));
}

void ToggleButtonVisualizer::paintValue (juce::Graphics& g, const juce::var& value)
{
    paintToggle (g, static_cast<bool> (value));
}

void SliderVisualizerBase::paintValue (juce::Graphics& g, const juce::var& value)
{
    paintSlider (g, (float) static_cast<double> (value));
}
} // namespace exl
