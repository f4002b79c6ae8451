/*
 * Each add call appends a default-built declaration to the matching deque, sets its identifier and
 * defaults, and returns a reference to the stored element. The caller then fills in name, label,
 * text functions and callback through that reference. No identifier is checked for duplicates
 * here.
 */
#include "parameters/ParameterDirector.h"

namespace qvl
{
exl::ParameterHandle<exl::FloatParameterSpec> ParameterDirector::addFloat (const juce::Identifier& identifier,
                                                                           juce::NormalisableRange<float> range,
                                                                           float defaultValue)
{
    // emplace_back on a deque leaves earlier elements where they are, so handles returned by
    // earlier calls still refer to live declarations.
    auto& spec = floats.emplace_back();
    spec.identifier = identifier;
    spec.range = std::move (range);
    spec.defaultValue = defaultValue;
    return spec;
}

exl::ParameterHandle<exl::BoolParameterSpec> ParameterDirector::addBool (const juce::Identifier& identifier, bool defaultValue)
{
    auto& spec = bools.emplace_back();
    spec.identifier = identifier;
    spec.defaultValue = defaultValue;
    return spec;
}

exl::ParameterHandle<exl::ChoiceParameterSpec> ParameterDirector::addChoice (const juce::Identifier& identifier,
                                                                             const juce::StringArray& choiceTexts,
                                                                             int defaultIndex)
{
    auto& spec = choices.emplace_back();
    spec.identifier = identifier;
    spec.choices = choiceTexts;
    spec.defaultIndex = defaultIndex;
    return spec;
}
} // namespace qvl
