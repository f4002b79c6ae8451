#include "parameters/ParameterCreationHandler.h"

#include "parameters/ParameterDirector.h"
#include "processor/PluginProcessor.h"

namespace exl
{
namespace
{
std::unique_ptr<Parameter> makeParameter (const FloatParameterSpec& spec)
{
    return std::make_unique<Parameter> (spec.identifier, spec.name, spec.shortName, spec.label, spec.range,
                                        spec.defaultValue, spec.valueToText, spec.textToValue, spec.valueCallback,
                                        spec.versionHint);
}

std::unique_ptr<Parameter> makeParameter (const IntParameterSpec& spec)
{
    // Continuous, not snapped to whole numbers: the callbacks round.
    return std::make_unique<Parameter> (spec.identifier, spec.name, spec.shortName, spec.label,
                                        juce::NormalisableRange<float> ((float) spec.minimum, (float) spec.maximum, 0.0f, 1.0f),
                                        (float) spec.defaultValue, spec.valueToText, spec.textToValue, spec.valueCallback,
                                        spec.versionHint);
}

std::unique_ptr<Parameter> makeParameter (const BoolParameterSpec& spec)
{
    return std::make_unique<BoolParameter> (spec.identifier, spec.name, spec.shortName, spec.label, spec.defaultValue,
                                            spec.valueToText, spec.textToValue, spec.valueCallback, spec.versionHint);
}

std::unique_ptr<Parameter> makeParameter (const ChoiceParameterSpec& spec)
{
    return std::make_unique<ChoiceParameter> (spec.identifier, spec.name, spec.shortName, spec.label, spec.choices,
                                              spec.defaultIndex, spec.valueCallback, spec.versionHint);
}
} // namespace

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

void ParameterCreationHandler::createChoiceParameter (const ChoiceParameterSpec& spec) { processor.addParameter (makeParameter (spec)); }
void ParameterCreationHandler::createBoolParameter (const BoolParameterSpec& spec) { processor.addParameter (makeParameter (spec)); }
void ParameterCreationHandler::createIntParameter (const IntParameterSpec& spec) { processor.addParameter (makeParameter (spec)); }
void ParameterCreationHandler::createFloatParameter (const FloatParameterSpec& spec) { processor.addParameter (makeParameter (spec)); }

void PrivateParameterCreationHandler::createChoiceParameter (const ChoiceParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec)); }
void PrivateParameterCreationHandler::createBoolParameter (const BoolParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec)); }
void PrivateParameterCreationHandler::createIntParameter (const IntParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec)); }
void PrivateParameterCreationHandler::createFloatParameter (const FloatParameterSpec& spec) { processor.addPrivateParameter (makeParameter (spec)); }
} // namespace exl
