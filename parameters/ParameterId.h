#pragma once

#include <juce_core/juce_core.h>

namespace qvl
{
// A parameter identifier of three parts joined with "_": what is controlled, its owner,
// and for a modulation amount the source. Empty parts are left out.
struct ParameterId
{
    juce::String base;
    juce::String group;
    juce::String source;

    juce::String toString() const;
    juce::Identifier toIdentifier() const { return juce::Identifier (toString()); }

    static juce::Identifier toIdentifier (const ParameterId& id) { return id.toIdentifier(); }
};

ParameterId parseParameterId (const juce::String& identifierText);

// "FilterCutoff0" gives "Filter Cutoff 0".
juce::String toDisplayName (const juce::String& part);
} // namespace qvl
