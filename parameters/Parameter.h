#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace exl
{
class Parameter;

using ValueToTextFunction = std::function<juce::String (const Parameter&, float)>;
using TextToValueFunction = std::function<float (const Parameter&, const juce::String&)>;
using ValueCallback = std::function<void (float)>;

// The one parameter class of the system. Values reach the DSP only through the
// value callback, which the block-start dispatch calls on the audio thread.
class Parameter : public juce::RangedAudioParameter
{
public:
    Parameter (const juce::Identifier& identifier,
               const juce::String& name,
               const juce::String& shortName,
               const juce::String& label,
               juce::NormalisableRange<float> range,
               float defaultValue,
               ValueToTextFunction valueToText,
               TextToValueFunction textToValue,
               ValueCallback valueCallback,
               int versionHint);

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    // Stored as given, out-of-range values included (the range clamps wherever a value is
    // mapped back); a non-finite value is refused and the parameter keeps its value.
    void setValue (float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override;
    bool isDiscrete() const override { return false; }
    bool isBoolean() const override { return false; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    const juce::Identifier& getIdentifier() const noexcept { return identifier; }
    const juce::String& getShortName() const noexcept { return shortName; }
    bool hasValueCallback() const noexcept { return static_cast<bool> (valueCallback); }

    // Calls the value callback when the value moved since the last dispatch (a NaN on
    // either side counts as moved). Audio thread only. Returns true when it dispatched.
    bool dispatchIfChanged();

    // Raised by every setValue after the value is stored, so that a dispatch can skip the
    // walk when nothing was set since the last one. Set once, before any value can change.
    void setChangeFlag (std::atomic<bool>* flag) noexcept { changeFlag = flag; }

private:
    const juce::Identifier identifier;
    const juce::String shortName;
    const juce::NormalisableRange<float> range;
    const float defaultValue;
    std::atomic<float> value;
    float lastDispatchedValue = -1.0f;
    std::atomic<bool>* changeFlag = nullptr;
    const ValueToTextFunction valueToText;
    const TextToValueFunction textToValue;
    const ValueCallback valueCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Parameter)
};

class BoolParameter : public Parameter
{
public:
    BoolParameter (const juce::Identifier& identifier,
                   const juce::String& name,
                   const juce::String& shortName,
                   const juce::String& label,
                   bool defaultValue,
                   ValueToTextFunction valueToText,
                   TextToValueFunction textToValue,
                   ValueCallback valueCallback,
                   int versionHint);

    int getNumSteps() const override { return 1; }

    static juce::String boolToText (const Parameter&, float normalisedValue);
    static float textToBool (const Parameter&, const juce::String& text);
};

class ChoiceParameter : public Parameter
{
public:
    ChoiceParameter (const juce::Identifier& identifier,
                     const juce::String& name,
                     const juce::String& shortName,
                     const juce::String& label,
                     const juce::StringArray& choices,
                     int defaultIndex,
                     ValueCallback valueCallback,
                     int versionHint);

    bool isDiscrete() const override { return true; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    const juce::StringArray& getChoices() const noexcept { return choices; }

private:
    juce::StringArray choices;
};
} // namespace exl
