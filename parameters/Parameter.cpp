/*
 * Implements the parameter classes. The base stores a normalised value atomically and converts it
 * to and from text through optional functions. setValue stores the value and raises a shared
 * change flag. The audio thread later calls dispatchIfChanged, which passes the plain value to the
 * callback when the value moved. BoolParameter and ChoiceParameter fix the range and text handling
 * on top of the base.
 */
#include "parameters/Parameter.h"

#include "parameters/NumberText.h"

#include <cmath>

namespace exl
{
namespace
{
// Every parameter is generic, automatable, non-meta and not inverted; only the label varies.
juce::AudioProcessorParameterWithIDAttributes makeAttributes (const juce::String& label)
{
    return juce::AudioProcessorParameterWithIDAttributes()
        .withLabel (label)
        .withCategory (juce::AudioProcessorParameter::genericParameter)
        .withAutomatable (true)
        .withMeta (false)
        .withInverted (false);
}

// getValueForText uses this to fall back to the current value when a parse gives NaN or infinity.
float finiteOr (float candidate, float fallback)
{
    return std::isfinite (candidate) ? candidate : fallback;
}
} // namespace

// The default arrives as a plain value and is stored normalised, and the current value starts
// there.
Parameter::Parameter (const juce::Identifier& identifierToUse,
                      const juce::String& name,
                      const juce::String& shortNameToUse,
                      const juce::String& label,
                      juce::NormalisableRange<float> rangeToUse,
                      float defaultPlainValue,
                      ValueToTextFunction valueToTextToUse,
                      TextToValueFunction textToValueToUse,
                      ValueCallback valueCallbackToUse,
                      int versionHint)
    : juce::RangedAudioParameter (juce::ParameterID { identifierToUse.toString(), versionHint }, name, makeAttributes (label)),
      identifier (identifierToUse),
      shortName (shortNameToUse),
      range (std::move (rangeToUse)),
      defaultValue (range.convertTo0to1 (defaultPlainValue)),
      value (defaultValue),
      valueToText (std::move (valueToTextToUse)),
      textToValue (std::move (textToValueToUse)),
      valueCallback (std::move (valueCallbackToUse))
{
}

void Parameter::setValue (float newValue)
{
    if (! std::isfinite (newValue))
        return;

    // The value is stored before the flag is raised with release, so a reader that acquires the
    // flag also sees this value.
    value.store (newValue, std::memory_order_relaxed);

    if (changeFlag != nullptr)
        changeFlag->store (true, std::memory_order_release);
}

int Parameter::getNumSteps() const
{
    // Forwards to JUCE's own count; BoolParameter replaces it with 1.
    return juce::RangedAudioParameter::getNumSteps();
}

juce::String Parameter::getText (float normalisedValue, int) const
{
    if (valueToText)
        return valueToText (*this, normalisedValue);

    // Without a text function, the normalised value is shown with one decimal, for example 0.37 as
    // 0.4. maximumLength is ignored.
    return juce::String (normalisedValue, 1);
}

float Parameter::getValueForText (const juce::String& text) const
{
    const auto current = getValue();
    // Without a text function, the text is read as a normalised number directly. For example,
    // "0.5" gives 0.5, and "2" is then clamped to 1.
    const auto parsed = textToValue ? textToValue (*this, text) : (float) readNumberText (text);
    // Whatever the text, the host gets a usable normalised value back.
    return juce::jlimit (0.0f, 1.0f, finiteOr (parsed, current));
}

bool Parameter::dispatchIfChanged()
{
    // lastDispatchedValue starts at -1, outside 0..1, so the first dispatch fires for any in-range
    // value.
    const auto current = getValue();

    // Written so that a NaN on either side counts as a change.
    if (! (current < lastDispatchedValue || lastDispatchedValue < current) && ! std::isnan (current)
        && ! std::isnan (lastDispatchedValue))
        return false;

    // Recorded even when the callback is skipped, so the same value is not dispatched twice.
    lastDispatchedValue = current;

    // A non-finite value never reaches the DSP: it keeps the last good one.
    if (valueCallback && std::isfinite (current))
        valueCallback (range.convertFrom0to1 (current));

    return true;
}

//==============================================================================
BoolParameter::BoolParameter (const juce::Identifier& identifierToUse,
                              const juce::String& name,
                              const juce::String& shortNameToUse,
                              const juce::String& label,
                              bool defaultOn,
                              ValueToTextFunction valueToTextToUse,
                              TextToValueFunction textToValueToUse,
                              ValueCallback valueCallbackToUse,
                              int versionHint)
    : Parameter (identifierToUse,
                 name,
                 shortNameToUse,
                 label,
                 juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f),
                 defaultOn ? 1.0f : 0.0f,
                 valueToTextToUse ? std::move (valueToTextToUse) : ValueToTextFunction (&BoolParameter::boolToText),
                 textToValueToUse ? std::move (textToValueToUse) : TextToValueFunction (&BoolParameter::textToBool),
                 std::move (valueCallbackToUse),
                 versionHint)
{
}

// Only values above half read as on; 0.5 itself reads "false".
juce::String BoolParameter::boolToText (const Parameter&, float normalisedValue)
{
    return normalisedValue > 0.5f ? "true" : "false";
}

float BoolParameter::textToBool (const Parameter&, const juce::String& text)
{
    // Only the exact text "true" is on. "True", "1" and anything else give 0.
    return text == "true" ? 1.0f : 0.0f;
}

//==============================================================================
ChoiceParameter::ChoiceParameter (const juce::Identifier& identifierToUse,
                                  const juce::String& name,
                                  const juce::String& shortNameToUse,
                                  const juce::String& label,
                                  const juce::StringArray& choicesToUse,
                                  int defaultIndex,
                                  ValueCallback valueCallbackToUse,
                                  int versionHint)
    : Parameter (identifierToUse,
                 name,
                 shortNameToUse,
                 label,
                 juce::NormalisableRange<float> (0.0f, (float) (choicesToUse.size() - 1), 1.0f, 1.0f),
                 (float) defaultIndex,
                 [] (const Parameter& parameter, float normalisedValue) { return parameter.getText (normalisedValue, 1000); },
                 {},
                 std::move (valueCallbackToUse),
                 versionHint),
      choices (choicesToUse)
{
}

juce::String ChoiceParameter::getText (float normalisedValue, int maximumLength) const
{
    if (! std::isfinite (normalisedValue))
        return {};

    // The normalised value maps back to a plain index and rounds to the nearest choice. With seven
    // choices, 0.5 gives 3.
    const auto index = (int) std::round (getNormalisableRange().convertFrom0to1 (normalisedValue));

    // The unsigned compare also rejects negative indices. The text keeps at most maximumLength - 1
    // characters, so 4 gives "Cir" for Circle.
    if ((unsigned int) index >= (unsigned int) choices.size() || maximumLength <= 1)
        return {};

    return choices[index].substring (0, maximumLength - 1);
}

float ChoiceParameter::getValueForText (const juce::String& text) const
{
    // Matches the exact text only, and unmatched text gives index -1. Unlike the base class, no
    // finiteness check or clamp follows.
    const auto index = choices.indexOf (text);
    return getNormalisableRange().convertTo0to1 ((float) index);
}
} // namespace exl
