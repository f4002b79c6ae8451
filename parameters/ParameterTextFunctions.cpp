#include "parameters/ParameterTextFunctions.h"

#include <cmath>

namespace qvl
{
namespace
{
juce::String wholeNumberText (float value)
{
    return juce::String ((double) value, 0);
}

juce::String paddedPercent (float magnitude)
{
    return wholeNumberText (std::round (magnitude)).paddedLeft ('0', 3) + "%";
}
} // namespace

float cutoffToFrequency (float normalisedCutoff)
{
    if (normalisedCutoff == 0.0f)
        return 20.0f;

    return 20.0f + std::pow (19980.0f, std::sqrt (normalisedCutoff));
}

const exl::ValueToTextFunction ParameterTextFunctions::integer = [] (const exl::Parameter& parameter, float value) {
    return wholeNumberText (std::round (parameter.getNormalisableRange().convertFrom0to1 (value)));
};

const exl::ValueToTextFunction ParameterTextFunctions::percent = [] (const exl::Parameter&, float value) {
    // Adding 0 turns -0 into 0.
    return paddedPercent (std::round (value * 100.0f) + 0.0f);
};

const exl::ValueToTextFunction ParameterTextFunctions::signedPercent = [] (const exl::Parameter& parameter, float value) {
    const auto& range = parameter.getNormalisableRange();
    const auto x = 100.0f * range.convertFrom0to1 (value);
    auto text = paddedPercent (std::abs (x));

    if (range.start < 0.0f)
        text = text.paddedLeft (x < 0.0f ? '-' : ' ', 5);

    return text;
};

const exl::ValueToTextFunction ParameterTextFunctions::frequency = [] (const exl::Parameter&, float value) {
    const auto f = cutoffToFrequency (value);
    const auto text = f >= 1000.0f ? juce::String ((double) (f / 1000.0f), 1) + "k" : wholeNumberText (std::round (f));
    return text.paddedLeft ('0', 5) + "hz";
};

exl::ValueToTextFunction ParameterTextFunctions::percentWithRange (float start, float end)
{
    const juce::NormalisableRange<float> range (start, end, 0.0f, 1.0f);

    return [range] (const exl::Parameter&, float value) {
        const auto x = range.convertFrom0to1 (value);
        return paddedPercent (std::abs (x)).paddedLeft (x < 0.0f ? '-' : ' ', 5);
    };
}
} // namespace qvl

namespace qvl
{
juce::String makeChoiceText (const juce::String& tableName)
{
    juce::String text;

    for (auto c : tableName)
    {
        if (c >= 'A' && c <= 'Z')
            text << ' ';
        text << c;
    }

    return text;
}

juce::StringArray makeChoiceTexts (std::initializer_list<const char*> tableNames)
{
    juce::StringArray texts;

    for (auto* name : tableNames)
        texts.add (makeChoiceText (name));

    return texts;
}
} // namespace qvl
