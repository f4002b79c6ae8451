/*
 * Mirrors the values of the registered parameters into properties of one tree, each named by its
 * parameter's identifier. A property is written only when its value differs from the last value
 * written for it.
 */
#include "ui/toolkit/ParameterValuesModel.h"

namespace exl
{
ParameterValuesModel::ParameterValuesModel()
    : tree ("ParameterValuesModel")
{
    startTimer (16);
}

ParameterValuesModel::~ParameterValuesModel()
{
    stopTimer();
}

void ParameterValuesModel::addParameter (Parameter& parameter)
{
    // No normalised value equals -1, so the first pass writes every parameter.
    entries.push_back ({ &parameter, -1.0f });
}

void ParameterValuesModel::mirrorValues()
{
    for (auto& entry : entries)
    {
        const auto value = entry.parameter->getValue();
        if (value == entry.last)
            continue;

        tree.setProperty (entry.parameter->getIdentifier(), (double) value, nullptr);
        entry.last = value;
    }
}
} // namespace exl
