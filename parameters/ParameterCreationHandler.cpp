/*
 * Turns the specs collected by a ParameterDirector into Parameter objects and hands their
 * ownership to the plugin processor. createAll walks the four spec lists and calls the handler's
 * virtual create method for each spec. The public handler adds each parameter for the host under a
 * non-blank name. The private handler uses addPrivateParameter with the spec's name as given. One
 * makeParameter overload per spec kind picks the class and the range.
 */
#include "parameters/ParameterCreationHandler.h"

#include "parameters/ParameterDirector.h"
#include "parameters/ParameterId.h"
#include "processor/PluginProcessor.h"

namespace exl
{
namespace
{
// Float specs pass their own range and text functions on unchanged.
std::unique_ptr<Parameter> makeParameter (const FloatParameterSpec& spec, const juce::String& name)
{
    return std::make_unique<Parameter> (spec.identifier, name, spec.shortName, spec.label, spec.range,
                                        spec.defaultValue, spec.valueToText, spec.textToValue, spec.valueCallback,
                                        spec.versionHint);
}

std::unique_ptr<Parameter> makeParameter (const IntParameterSpec& spec, const juce::String& name)
{
    // Continuous, not snapped to whole numbers: the callbacks round.
    return std::make_unique<Parameter> (spec.identifier, name, spec.shortName, spec.label,
                                        juce::NormalisableRange<float> ((float) spec.minimum, (float) spec.maximum, 0.0f, 1.0f),
                                        (float) spec.defaultValue, spec.valueToText, spec.textToValue, spec.valueCallback,
                                        spec.versionHint);
}

// Empty text functions in the spec fall back to BoolParameter's "true"/"false" texts.
std::unique_ptr<Parameter> makeParameter (const BoolParameterSpec& spec, const juce::String& name)
{
    return std::make_unique<BoolParameter> (spec.identifier, name, spec.shortName, spec.label, spec.defaultValue,
                                            spec.valueToText, spec.textToValue, spec.valueCallback, spec.versionHint);
}

// The choices set the range 0..size-1, and no text functions come from the spec; the choice class
// supplies its own.
std::unique_ptr<Parameter> makeParameter (const ChoiceParameterSpec& spec, const juce::String& name)
{
    return std::make_unique<ChoiceParameter> (spec.identifier, name, spec.shortName, spec.label, spec.choices,
                                              spec.defaultIndex, spec.valueCallback, spec.versionHint);
}
// Hosts list parameters by name, and a blank row cannot be told apart or found; a module that
// names none gets the display name of its identifier.
template <typename Spec>
juce::String hostName (const Spec& spec)
{
    // For example, a spec with an empty name is listed under the display form of its identifier's
    // string.
    return spec.name.isNotEmpty() ? spec.name : qvl::toIdentifierDisplayName (spec.identifier.toString());
}
} // namespace

// Each spec in every list is created, with no filtering or duplicate check.
void IParameterCreationHandler::createAll (const qvl::ParameterDirector& director)
{
    for (const auto& spec : director.floats)
        createFloatParameter (spec);
    for (const auto& spec : director.ints)
        createIntParameter (spec);
    for (const auto& spec : director.bools)
        createBoolParameter (spec);
    for (const auto& spec : director.choices)
        createChoiceParameter (spec);
}

// Public specs are named through hostName, so a host never sees a blank name.
void ParameterCreationHandler::createChoiceParameter (const ChoiceParameterSpec& spec) { processor.addParameter (makeParameter (spec, hostName (spec))); }
void ParameterCreationHandler::createBoolParameter (const BoolParameterSpec& spec) { processor.addParameter (makeParameter (spec, hostName (spec))); }
void ParameterCreationHandler::createIntParameter (const IntParameterSpec& spec) { processor.addParameter (makeParameter (spec, hostName (spec))); }
void ParameterCreationHandler::createFloatParameter (const FloatParameterSpec& spec) { processor.addParameter (makeParameter (spec, hostName (spec))); }

// Private parameters keep spec.name as given, even when empty, and go through addPrivateParameter
// instead of addParameter.
void PrivateParameterCreationHandler::createChoiceParameter (const ChoiceParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec, spec.name)); }
void PrivateParameterCreationHandler::createBoolParameter (const BoolParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec, spec.name)); }
void PrivateParameterCreationHandler::createIntParameter (const IntParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec, spec.name)); }
void PrivateParameterCreationHandler::createFloatParameter (const FloatParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec, spec.name)); }
} // namespace exl
