#pragma once

#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace exl
{
// A component that draws one property of one tree and repaints whenever it changes; painting
// never reads the tree or the parameter behind it.
class ValueVisualizerBase : public juce::Component
{
public:
    ValueVisualizerBase (juce::ValueTree tree, const juce::Identifier& property);
    ~ValueVisualizerBase() override;

    void paint (juce::Graphics& g) override;
    virtual void paintValue (juce::Graphics& g, const juce::var& value) = 0;

    const juce::var& getValue() const noexcept { return currentValue; }

private:
    juce::var currentValue;
    std::unique_ptr<ValueTreeCallbacks> callbacks;
};

// Draws the value as a toggle: on for every value but 0 (and a void one).
class ToggleButtonVisualizer : public ValueVisualizerBase
{
public:
    using ValueVisualizerBase::ValueVisualizerBase;

    void paintValue (juce::Graphics& g, const juce::var& value) override;
    virtual void paintToggle (juce::Graphics& g, bool on) = 0;
};

// Draws the value as a slider position (a void value draws 0).
class SliderVisualizerBase : public ValueVisualizerBase
{
public:
    using ValueVisualizerBase::ValueVisualizerBase;

    void paintValue (juce::Graphics& g, const juce::var& value) override;
    virtual void paintSlider (juce::Graphics& g, float value) = 0;
};
} // namespace exl
