#pragma once

#include "parameters/Parameter.h"

namespace exl
{
struct FloatParameterSpec
{
    juce::Identifier identifier;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    juce::String name;
    juce::String label;
    juce::String shortName;
    ValueToTextFunction valueToText;
    TextToValueFunction textToValue;
    ValueCallback valueCallback;
    int versionHint = 1;
};

struct IntParameterSpec
{
    juce::Identifier identifier;
    int minimum = 0;
    int maximum = 1;
    int defaultValue = 0;
    juce::String name;
    juce::String label;
    juce::String shortName;
    ValueToTextFunction valueToText;
    TextToValueFunction textToValue;
    ValueCallback valueCallback;
    int versionHint = 1;
};

struct BoolParameterSpec
{
    juce::Identifier identifier;
    bool defaultValue = false;
    juce::String name;
    juce::String label;
    juce::String shortName;
    ValueToTextFunction valueToText;
    TextToValueFunction textToValue;
    ValueCallback valueCallback;
    int versionHint = 1;
};

struct ChoiceParameterSpec
{
    juce::Identifier identifier;
    juce::StringArray choices;
    int defaultIndex = 0;
    juce::String name;
    juce::String label;
    juce::String shortName;
    ValueCallback valueCallback;
    int versionHint = 1;
};

// What an addition to a director returns: the stored declaration, through which the
// module fills in the rest. It stays valid for the director's whole life.
template <typename Spec>
using ParameterHandle = Spec&;
} // namespace exl
