/*
 * Indexes parameters by identifier in a sorted map of non-owning pointers, and mirrors that map as
 * a flat vector rebuilt on every add so both views keep one order. Text lookups use the
 * transparent comparator, so no Identifier is created for them. A placeholder processor is made on
 * first request and kept until deleted.
 */
#include "parameters/ParameterRegistry.h"

#include "processor/DummyAudioProcessor.h"

namespace exl
{
ParameterRegistry::ParameterRegistry() = default;
ParameterRegistry::~ParameterRegistry() = default;

void ParameterRegistry::add (Parameter& parameter)
{
    const juce::Identifier identifier (parameter.getParameterID());
    // Identifiers are unique across the system; a duplicate is a declaration error.
    jassert (parameters.find (identifier) == parameters.end());
    // jassert fires only in debug builds; in other builds a duplicate identifier overwrites the
    // earlier pointer.
    parameters[identifier] = &parameter;

    // A new entry can sort anywhere, so the vector is rebuilt from the map instead of appended to.
    ordered.clear();
    ordered.reserve (parameters.size());
    for (const auto& entry : parameters)
        ordered.push_back (entry.second);
}

Parameter* ParameterRegistry::find (const juce::Identifier& identifier) const
{
    const auto it = parameters.find (identifier);
    return it != parameters.end() ? it->second : nullptr;
}

Parameter* ParameterRegistry::find (juce::StringRef identifierText) const
{
    if (identifierText.isEmpty())
        return nullptr;

    const auto it = parameters.find (identifierText);
    return it != parameters.end() ? it->second : nullptr;
}

std::vector<juce::Identifier> ParameterRegistry::getIdentifiers() const
{
    std::vector<juce::Identifier> identifiers;
    identifiers.reserve (parameters.size());

    for (const auto& entry : parameters)
        identifiers.push_back (entry.first);

    return identifiers;
}

PluginProcessor& ParameterRegistry::getOrCreatePrivateProcessor()
{
    if (privateProcessor == nullptr)
        privateProcessor = std::make_unique<DummyAudioProcessor>();

    return *privateProcessor;
}

void ParameterRegistry::deletePrivateProcessor()
{
    privateProcessor.reset();
}
} // namespace exl
