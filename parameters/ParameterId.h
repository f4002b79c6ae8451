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

// The display names of an identifier's parts, one space between them: "Enable_Lfo1" gives
// "Enable Lfo 1", "ProcessorType1" gives "Processor Type 1".
juce::String toIdentifierDisplayName (const juce::String& identifierText);
} // namespace qvl
