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

    // The inverses, for values that hosts let users type: each takes the text its partner
    // writes, and what a user types instead (no padding, spaces, no unit, any case), and gives
    // the normalised value whose text is the one typed. A text that holds no such number gives
    // NaN, and the parameter keeps its value.
    static const exl::TextToValueFunction integerFromText;
    static const exl::TextToValueFunction percentFromText;
    static const exl::TextToValueFunction signedPercentFromText;
    static const exl::TextToValueFunction frequencyFromText;

    static exl::TextToValueFunction percentWithRangeFromText (float start, float end);
};

// A normalised cutoff v stands for 20 + 19980^sqrt(v) Hz, exactly 20 Hz at v = 0.
float cutoffToFrequency (float normalisedCutoff);
// The inverse law: the normalised cutoff of a frequency in Hz, within 0..1. Above 20 Hz the
// result is never 0, since 0 alone stands for exactly 20 Hz.
float frequencyToCutoff (double frequency);
} // namespace qvl

namespace qvl
{
// A choice text from a table name: one space before every capital letter, the first one
// included, nothing trimmed (" Low Pass").
juce::String makeChoiceText (const juce::String& tableName);
juce::StringArray makeChoiceTexts (std::initializer_list<const char*> tableNames);
} // namespace qvl
