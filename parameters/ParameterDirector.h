#pragma once

#include "parameters/ParameterSpecs.h"

#include <deque>

namespace qvl
{
// Collects what modules declare about their parameters while the processor is built.
// Deques keep every handle valid however many declarations follow.
struct ParameterDirector
{
    std::deque<exl::FloatParameterSpec> floats;
    std::deque<exl::IntParameterSpec> ints;
    std::deque<exl::BoolParameterSpec> bools;
    std::deque<exl::ChoiceParameterSpec> choices;

    exl::ParameterHandle<exl::FloatParameterSpec> addFloat (const juce::Identifier& identifier,
                                                            juce::NormalisableRange<float> range,
                                                            float defaultValue);
    exl::ParameterHandle<exl::BoolParameterSpec> addBool (const juce::Identifier& identifier, bool defaultValue);
    exl::ParameterHandle<exl::ChoiceParameterSpec> addChoice (const juce::Identifier& identifier,
                                                              const juce::StringArray& choiceTexts,
                                                              int defaultIndex);

    size_t size() const noexcept { return floats.size() + ints.size() + bools.size() + choices.size(); }
};

// The pair every declaring constructor receives: host-visible parameters go to
// `visible`, modulation amounts to `hidden`.
struct ParameterDirectors
{
    ParameterDirector& visible;
    ParameterDirector& hidden;
};
} // namespace qvl
