#pragma once

#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace exl
{
class Parameter;
}

namespace qvl
{
class IComponentData;
struct ParameterId;

// One line under or beside a knob: a caption, ": " and the parameter's value text. An LFO rate
// shows hertz or its synced length, following the LFO's sync type.
class SliderLabel : public juce::Component
{
public:
    // An empty caption means the identifier's text; a parameter's short name wins over both.
    SliderLabel (IComponentData& data, const juce::Identifier& parameterId, const juce::String& caption = {});
    ~SliderLabel() override;

    void paint (juce::Graphics& g) override;

    const juce::String& getText() const noexcept { return text; }
    const juce::String& getCaption() const noexcept { return caption; }

    // The rate text after the caption: two decimals and "hz" when free, else the synced
    // length; "ERROR" for a value that names no length.
    static juce::String rateText (float normalisedRate, int syncType);

private:
    void initTextCallbacks (const ParameterId& id);
    void updateRateText (const juce::var& rate);

    juce::RangedAudioParameter* parameter;
    exl::ValueTreeCallbacks parameterValues;
    juce::String text;
    juce::String caption;
    int syncType = 0;
    juce::Identifier rateProperty;

    JUCE_DECLARE_NON_COPYABLE (SliderLabel)
};
} // namespace qvl
