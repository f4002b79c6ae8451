/*
 * Builds a bipolar -1..1 visible parameter, "Macro n", with percent text; its callback stores each
 * new value in value, where the chunk update reads it as a mono source.
 */
#include "dsp/modulation/MacroModulator.h"

#include "parameters/ParameterTextFunctions.h"

namespace qvl
{
juce::Identifier MacroModulator::makeParameterId (int n)
{
    // n must be one digit, so the identifier is "Macro_" plus a single character.
    jassert (n >= 0 && n <= 9);
    return juce::Identifier ("Macro_" + juce::String (n));
}

MacroModulator::MacroModulator (ParameterDirectors directors, int n)
{
    auto& spec = directors.visible.addFloat (makeParameterId (n), juce::NormalisableRange<float> (-1.0f, 1.0f, 0.0f, 1.0f), 0.0f);
    spec.name = "Macro " + juce::String (n);
    spec.shortName = "M" + juce::String (n);
    spec.valueToText = ParameterTextFunctions::percent;
    spec.textToValue = ParameterTextFunctions::percentFromText;
    spec.valueCallback = [this] (float newValue) { value = newValue; };
}
} // namespace qvl
