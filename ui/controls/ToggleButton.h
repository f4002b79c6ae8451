#pragma once

#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/ValueTreeCallbacks.h"
#include "ui/toolkit/VisualizerBases.h"

namespace qvl
{
class IComponentData;

// A 10 px circle that toggles a bool parameter on a left release: an outline when off, filled
// when on.
class ToggleButton : public exl::ToggleButtonVisualizer
{
public:
    ToggleButton (IComponentData& data, const juce::Identifier& parameterId);
    ~ToggleButton() override;

    void paintToggle (juce::Graphics& g, bool on) override;

    juce::Rectangle<float> getCircle() const;

private:
    exl::ParameterToggleButtonListener toggleListener;
    exl::MouseEventRepaint repaintOnMouse;

    JUCE_DECLARE_NON_COPYABLE (ToggleButton)
};

// The global bypass: "Bypassed" or "Active", with a box that blinks every 500 ms while bypassed.
class BypassBytton : public ToggleButton, private juce::Timer
{
public:
    BypassBytton (IComponentData& data, const juce::Identifier& parameterId);
    ~BypassBytton() override;

    void paintToggle (juce::Graphics& g, bool on) override;

    bool isBlinkOn() const noexcept { return blinkOn; }
    bool isBlinking() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    bool isPressed() const;

    bool blinkOn = false;
    exl::ValueTreeCallbacks parameterValues;

    JUCE_DECLARE_NON_COPYABLE (BypassBytton)
};
} // namespace qvl
