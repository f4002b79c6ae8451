#pragma once

#include "parameters/Parameter.h"

namespace qvl
{
// Value texts of fixed width: zero-padded digits, a sign column for signed values,
// frequencies padded to five characters before "hz".
struct ParameterTextFunctions
{
    static const exl::ValueToTextFunction integer;
    static const exl::ValueToTextFunction percent;
    static const exl::ValueToTextFunction signedPercent;
    static const exl::ValueToTextFunction frequency;

    static exl::ValueToTextFunction percentWithRange (float start, float end);
};

// A normalised cutoff v stands for 20 + 19980^sqrt(v) Hz, exactly 20 Hz at v = 0.
float cutoffToFrequency (float normalisedCutoff);
} // namespace qvl

namespace qvl
{
// A choice text from a table name: one space before every capital letter, the first one
// included, nothing trimmed (" Low Pass").
juce::String makeChoiceText (const juce::String& tableName);
juce::StringArray makeChoiceTexts (std::initializer_list<const char*> tableNames);
} // namespace qvl
