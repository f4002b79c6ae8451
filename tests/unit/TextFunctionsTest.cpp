#include "parameters/ParameterTextFunctions.h"

#include <gtest/gtest.h>

namespace
{
exl::Parameter makeFloat (float start, float end)
{
    return exl::Parameter ("T", {}, {}, {}, juce::NormalisableRange<float> (start, end, 0.0f, 1.0f), start, {}, {}, {}, 1);
}

struct TextCase
{
    float value;
    const char* text;
};

void expectTexts (const exl::ValueToTextFunction& function, const exl::Parameter& parameter, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (function (parameter, c.value), juce::String (c.text)) << "value " << c.value;
}

// The normalised value that gives a frequency f on the cutoff law.
float cutoffFor (float hz)
{
    const auto root = std::log (hz - 20.0f) / std::log (19980.0f);
    return root * root;
}
} // namespace

TEST (TextFunctions, Integer)
{
    const auto voices = makeFloat (1.0f, 16.0f);
    expectTexts (qvl::ParameterTextFunctions::integer, voices, { { 0.0f, "1" }, { 1.0f, "16" }, { 7.0f / 15.0f, "8" } });
}

TEST (TextFunctions, Percent)
{
    expectTexts (qvl::ParameterTextFunctions::percent, makeFloat (0.0f, 1.0f),
                 { { 0.0f, "000%" }, { 0.5f, "050%" }, { 1.0f, "100%" }, { 0.005f, "001%" }, { 0.004f, "000%" } });
}

TEST (TextFunctions, SignedPercentHasASignColumnOnlyForSignedRanges)
{
    expectTexts (qvl::ParameterTextFunctions::signedPercent, makeFloat (-1.0f, 1.0f),
                 { { 0.0f, "-100%" }, { 0.5f, " 000%" }, { 0.75f, " 050%" }, { 1.0f, " 100%" }, { 0.499f, "-000%" } });
    expectTexts (qvl::ParameterTextFunctions::signedPercent, makeFloat (0.0f, 1.0f), { { 0.5f, "050%" } });
}

TEST (TextFunctions, PercentWithRangeIgnoresTheParametersOwnRange)
{
    expectTexts (qvl::ParameterTextFunctions::percentWithRange (-100.0f, 100.0f), makeFloat (0.0f, 1.0f),
                 { { 0.0f, "-100%" }, { 0.5f, " 000%" }, { 1.0f, " 100%" }, { 0.25f, "-050%" } });
}

TEST (TextFunctions, Frequency)
{
    expectTexts (qvl::ParameterTextFunctions::frequency, makeFloat (0.0f, 1.0f),
                 { { 0.0f, "00020hz" },
                   { 0.0001f, "00021hz" },
                   { cutoffFor (440.4f), "00440hz" },
                   { cutoffFor (999.6f), "01000hz" },
                   { cutoffFor (1000.0f), "01.0khz" },
                   { cutoffFor (12345.0f), "12.3khz" },
                   { 1.0f, "20.0khz" } });
}

TEST (TextFunctions, CutoffLawIsExactlyTwentyHertzAtZero)
{
    EXPECT_EQ (qvl::cutoffToFrequency (0.0f), 20.0f);
    EXPECT_NEAR (qvl::cutoffToFrequency (1.0f), 20000.0f, 0.01f);
}

TEST (TextFunctions, ChoiceTextsGetASpaceBeforeEveryCapital)
{
    EXPECT_EQ (qvl::makeChoiceText ("LowPass"), " Low Pass");
    EXPECT_EQ (qvl::makeChoiceText ("SampleAndHold"), " Sample And Hold");
    EXPECT_EQ (qvl::makeChoiceText ("None"), " None");
}
