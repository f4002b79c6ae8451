#pragma once

#include "parameters/Parameter.h"
#include "parameters/ParameterDirector.h"

#include <gtest/gtest.h>

#include <deque>

namespace quorvel::test
{
// A pair of empty directors, as a declaring constructor receives them from the processor.
struct DirectorPair
{
    qvl::ParameterDirector visible;
    qvl::ParameterDirector hidden;

    qvl::ParameterDirectors get() noexcept { return { visible, hidden }; }
};

template <typename Spec>
juce::StringArray identifiersOf (const std::deque<Spec>& specs)
{
    juce::StringArray ids;
    for (const auto& spec : specs)
        ids.add (spec.identifier.toString());
    return ids;
}

template <typename Spec>
Spec* findSpec (std::deque<Spec>& specs, const juce::String& identifier)
{
    for (auto& spec : specs)
        if (spec.identifier.toString() == identifier)
            return &spec;
    return nullptr;
}

// Calls the value callback of the named declaration with a plain value, as the
// block-start dispatch does.
inline bool dispatchPlain (qvl::ParameterDirector& director, const juce::String& identifier, float plainValue)
{
    exl::ValueCallback* callback = nullptr;

    if (auto* f = findSpec (director.floats, identifier))
        callback = &f->valueCallback;
    else if (auto* b = findSpec (director.bools, identifier))
        callback = &b->valueCallback;
    else if (auto* c = findSpec (director.choices, identifier))
        callback = &c->valueCallback;

    if (callback == nullptr || ! *callback)
        return false;

    (*callback) (plainValue);
    return true;
}

// The first block dispatches every parameter once; with no stored state that is its default.
inline void dispatchDefaults (qvl::ParameterDirector& director)
{
    for (auto& spec : director.floats)
        if (spec.valueCallback)
            spec.valueCallback (spec.defaultValue);
    for (auto& spec : director.bools)
        if (spec.valueCallback)
            spec.valueCallback (spec.defaultValue ? 1.0f : 0.0f);
    for (auto& spec : director.choices)
        if (spec.valueCallback)
            spec.valueCallback ((float) spec.defaultIndex);
}

// The text a host would show for a float declaration at a normalised value.
inline juce::String textOf (const exl::FloatParameterSpec& spec, float normalisedValue)
{
    const exl::Parameter parameter (spec.identifier, spec.name, spec.shortName, spec.label, spec.range, spec.defaultValue, spec.valueToText, spec.textToValue, {}, spec.versionHint);
    return parameter.getText (normalisedValue, 100);
}
} // namespace quorvel::test
