#pragma once

#include "processor/ModulatorValuesAccess.h"

#include <juce_events/juce_events.h>

namespace qvl
{
// Copies the per-voice positions of the six poly sources, before and after the transforms,
// every 16 ms. Row k is coordinate k mod 2 of vector space k / 2 + 1.
class PolyModulatorsModel : private juce::Timer
{
public:
    explicit PolyModulatorsModel (IPolyModulatorValuesAccess& access);
    ~PolyModulatorsModel() override;

    // One copy at once, without waiting for the timer.
    void update();

    // Rows 0..5; any other index gives a row of zeros.
    const float* getBaseValues (int polyModulator) const noexcept;
    const float* getValues (int polyModulator) const noexcept;

private:
    void timerCallback() override { update(); }

    float baseValues[numPolyModulators][maxVoices] {};
    float values[numPolyModulators][maxVoices] {};
    IPolyModulatorValuesAccess& access;

    JUCE_DECLARE_NON_COPYABLE (PolyModulatorsModel)
};
} // namespace qvl
