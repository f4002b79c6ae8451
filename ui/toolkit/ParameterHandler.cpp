/*
 * Wraps a parameter that may be null and counts nested gesture brackets, so the host sees only the
 * outermost begin and end.
 */
#include "ui/toolkit/ParameterHandler.h"

namespace exl
{
ParameterHandler::ParameterHandler (juce::RangedAudioParameter* parameterToUse)
    : parameter (parameterToUse)
{
}

void ParameterHandler::beginChangeGesture()
{
    // Only the first of several nested begins reaches the parameter: two begins followed by two
    // ends give the host one begin and one end.
    if (depth == 0 && parameter != nullptr)
        parameter->beginChangeGesture();
    ++depth;
}

void ParameterHandler::endChangeGesture()
{
    --depth;
    if (depth == 0 && parameter != nullptr)
        parameter->endChangeGesture();
}

juce::NormalisableRange<float> ParameterHandler::getNormalisableRange() const
{
    if (parameter == nullptr)
        return juce::NormalisableRange<float> (0.0f, 1.0f);
    return parameter->getNormalisableRange();
}

void ParameterHandler::setNormalisedValue (float normalisedValue)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (normalisedValue);
}

// Takes a value in the parameter's own units and converts it to 0 to 1 through the range before
// writing it.
void ParameterHandler::setValue (float value)
{
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (getNormalisableRange().convertTo0to1 (value));
}

float ParameterHandler::getNormalisedValue() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

float ParameterHandler::getValue() const
{
    return getNormalisableRange().convertFrom0to1 (getNormalisedValue());
}

void ParameterHandler::resetToDefaultValue()
{
    if (parameter != nullptr)
        setNormalisedValue (parameter->getDefaultValue());
}

void stepParameterValue (IParameterGesture& gesture, int steps)
{
    const auto range = gesture.getNormalisableRange();
    // With a range of 0 to 10, a value of 9 and 3 steps, 12 is snapped to 10. The cast then drops
    // any fraction, so 2.5 becomes 2.
    const auto value = range.snapToLegalValue (gesture.getValue() + (float) steps);
    gesture.setValue ((float) (int) value);
}
} // namespace exl
