#pragma once

#include "ui/controls/Slider.h"
#include "ui/editor/models/ModulationsModel.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

namespace qvl
{
// The knob of a modulation target. While the pointer is over it, every source whose amount on
// it is not "no modulation" is shown.
class TerminalSlider : public Slider
{
public:
    TerminalSlider (IComponentData& data, const juce::Identifier& parameterId);
    ~TerminalSlider() override;

    void paintSlider (juce::Graphics& g, float value) override;

    const ModulationsModel::MouseListener& getHoverListener() const noexcept { return hoverListener; }

private:
    exl::ValueTreeCallbacks parameterValues;
    ModulationsModel::MouseListener hoverListener;
};

// The knob of an effect parameter: a shaded, three-dimensional cap in fixed greys.
class OtherDspSlider : public TerminalSlider
{
public:
    using TerminalSlider::TerminalSlider;

    void paintSlider (juce::Graphics& g, float value) override;
};

// The drawing shared by the target and macro knobs: a glowing ring and a pointer of
// `pointerLength` times the diameter.
void paintRingKnob (juce::Graphics& g, juce::Component& knob, float value, float pointerLength);
} // namespace qvl
