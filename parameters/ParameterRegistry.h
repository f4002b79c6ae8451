#pragma once

#include "parameters/Parameter.h"

#include <map>
#include <memory>
#include <vector>

namespace exl
{
class PluginProcessor;

// Identifier order by code point. Lookups by text never intern the text as a
// juce::Identifier, so hostile or unknown identifiers leave the global pool alone.
struct IdentifierOrder
{
    using is_transparent = void;

    bool operator() (const juce::Identifier& a, const juce::Identifier& b) const { return a.toString() < b.toString(); }
    bool operator() (const juce::Identifier& a, juce::StringRef b) const { return a.toString().getCharPointer().compare (b.text) < 0; }
    bool operator() (juce::StringRef a, const juce::Identifier& b) const { return b.toString().getCharPointer().compare (a.text) > 0; }
};

class ParameterRegistry
{
public:
    ParameterRegistry();
    ~ParameterRegistry();

    void add (Parameter& parameter);

    Parameter* find (const juce::Identifier& identifier) const;
    Parameter* find (juce::StringRef identifierText) const;

    std::vector<juce::Identifier> getIdentifiers() const;
    const std::map<juce::Identifier, Parameter*, IdentifierOrder>& getParameters() const noexcept { return parameters; }

    // The same parameters in the same order, as a flat list the audio thread can walk cheaply.
    const std::vector<Parameter*>& getParametersInOrder() const noexcept { return ordered; }

    PluginProcessor* getPrivateProcessor() const noexcept { return privateProcessor.get(); }
    PluginProcessor& getOrCreatePrivateProcessor();
    void deletePrivateProcessor();

private:
    std::map<juce::Identifier, Parameter*, IdentifierOrder> parameters;
    std::vector<Parameter*> ordered;
    std::unique_ptr<PluginProcessor> privateProcessor;
};
} // namespace exl
