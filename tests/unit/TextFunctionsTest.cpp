/*
 * Tests the parameter text functions. It checks how each one shows a normalised value (integers,
 * fixed-width percents with or without a sign column, and frequencies in Hz or kHz) and how typed
 * texts parse back. It also checks that every displayed text parses to a value that displays as
 * the same text. makeFloat builds a test parameter over a plain range, expectTexts runs one
 * formatter over value and text pairs, and cutoffFor lets frequency cases be written in hertz.
 */
#include "parameters/ParameterTextFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
exl::Parameter makeFloat (float start, float end)
{
    // A linear range from start to end with no step, whose default is start.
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
    // The log of hz − 20 to base 19980 is the square root of the result. For 1000 Hz, log 980 over
    // log 19980 is about 0.6955, giving about 0.484.
    const auto root = std::log (hz - 20.0f) / std::log (19980.0f);
    return root * root;
}
} // namespace

TEST (TextFunctions, Integer)
{
    const auto voices = makeFloat (1.0f, 16.0f);
    // Over 1 to 16, the value 7/15 is 1 + 7 = 8.
    expectTexts (qvl::ParameterTextFunctions::integer, voices, { { 0.0f, "1" }, { 1.0f, "16" }, { 7.0f / 15.0f, "8" } });
}

TEST (TextFunctions, Percent)
{
    // Always three digits, zero-padded. 0.005 rounds up to 001% and 0.004 down to 000%.
    expectTexts (qvl::ParameterTextFunctions::percent, makeFloat (0.0f, 1.0f),
                 { { 0.0f, "000%" }, { 0.5f, "050%" }, { 1.0f, "100%" }, { 0.005f, "001%" }, { 0.004f, "000%" } });
}

TEST (TextFunctions, SignedPercentHasASignColumnOnlyForSignedRanges)
{
    // Over −1 to 1, normalised 0.5 is 0 and 0.75 is 50%, and a space fills the sign column for
    // non-negative values. 0.499 is −0.2%, which rounds to 000 but keeps its minus.
    expectTexts (qvl::ParameterTextFunctions::signedPercent, makeFloat (-1.0f, 1.0f),
                 { { 0.0f, "-100%" }, { 0.5f, " 000%" }, { 0.75f, " 050%" }, { 1.0f, " 100%" }, { 0.499f, "-000%" } });
    // Over 0 to 1 there is no sign column at all.
    expectTexts (qvl::ParameterTextFunctions::signedPercent, makeFloat (0.0f, 1.0f), { { 0.5f, "050%" } });
}

TEST (TextFunctions, PercentWithRangeIgnoresTheParametersOwnRange)
{
    // The −100 to 100 range passed in replaces the parameter's 0 to 1, so 0.25 shows −050%.
    expectTexts (qvl::ParameterTextFunctions::percentWithRange (-100.0f, 100.0f), makeFloat (0.0f, 1.0f),
                 { { 0.0f, "-100%" }, { 0.5f, " 000%" }, { 1.0f, " 100%" }, { 0.25f, "-050%" } });
}

TEST (TextFunctions, Frequency)
{
    // Below 1 kHz the text is five whole-hertz digits, and from 1 kHz it is kilohertz with one
    // decimal. 999.6 Hz rounds to 01000hz, while exactly 1000 Hz already shows 01.0khz.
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
    // Exact at 0. At 1 it only needs to be within 0.01 of 20 kHz.
    EXPECT_EQ (qvl::cutoffToFrequency (0.0f), 20.0f);
    EXPECT_NEAR (qvl::cutoffToFrequency (1.0f), 20000.0f, 0.01f);
}

TEST (TextFunctions, ChoiceTextsGetASpaceBeforeEveryCapital)
{
    // The first capital gets a leading space too.
    EXPECT_EQ (qvl::makeChoiceText ("LowPass"), " Low Pass");
    EXPECT_EQ (qvl::makeChoiceText ("SampleAndHold"), " Sample And Hold");
    EXPECT_EQ (qvl::makeChoiceText ("None"), " None");
}

TEST (TextFunctions, EveryDisplayedTextTypedBackGivesTheSameText)
{
    using F = qvl::ParameterTextFunctions;
    const struct
    {
        const char* name;
        exl::ValueToTextFunction toText;
        exl::TextToValueFunction toValue;
        exl::Parameter parameter;
    } functions[] = {
        { "integer", F::integer, F::integerFromText, makeFloat (1.0f, 16.0f) },
        { "percent", F::percent, F::percentFromText, makeFloat (-1.0f, 1.0f) },
        { "signed percent", F::signedPercent, F::signedPercentFromText, makeFloat (-1.0f, 1.0f) },
        { "unsigned percent", F::signedPercent, F::signedPercentFromText, makeFloat (0.0f, 1.0f) },
        { "percent with range", F::percentWithRange (-100.0f, 100.0f), F::percentWithRangeFromText (-100.0f, 100.0f), makeFloat (0.0f, 1.0f) },
        { "frequency", F::frequency, F::frequencyFromText, makeFloat (0.0f, 1.0f) },
    };

    // Every step of 1/1000, the ends and the texts' edge cases (-000%, 00021hz, 01000hz).
    std::vector<float> values { 0.499f, 0.0001f, cutoffFor (999.6f), cutoffFor (440.4f) };
    // The listed edge values come first, then 1001 evenly spaced values from 0 to 1.
    for (int i = 0; i <= 1000; ++i)
        values.push_back ((float) i / 1000.0f);

    for (const auto& f : functions)
    {
        for (const auto value : values)
        {
            const auto text = f.toText (f.parameter, value);
            const auto typed = f.toValue (f.parameter, text);
            // The parsed value must be a valid normalised value before it is formatted again.
            ASSERT_TRUE (typed >= 0.0f && typed <= 1.0f) << f.name << " " << text;
            // Only the text has to come back the same, not the value, since many values share one
            // displayed text.
            EXPECT_EQ (f.toText (f.parameter, typed), text) << f.name << " at " << value;
        }
    }
}

TEST (TextFunctions, TypedTextsAsUsersWriteThem)
{
    using F = qvl::ParameterTextFunctions;
    const auto unit = makeFloat (0.0f, 1.0f);
    const auto bipolar = makeFloat (-1.0f, 1.0f);
    const auto voices = makeFloat (1.0f, 16.0f);
    // pan parses percents on −100 to 100 whatever the parameter's range, so 50 gives 0.75 and
    // −100% gives 0.
    const auto pan = F::percentWithRangeFromText (-100.0f, 100.0f);

    const struct
    {
        // The cases hold references, so every function and parameter they name must outlive the
        // loop below.
        const exl::TextToValueFunction& function;
        const exl::Parameter& parameter;
        const char* text;
        float value;
    } cases[] = {
        { F::percentFromText, unit, "050%", 0.5f },
        { F::percentFromText, unit, "50", 0.5f },
        { F::percentFromText, unit, " 25 % ", 0.25f },
        { F::percentFromText, unit, "250%", 1.0f },
        { F::percentFromText, unit, "-20%", 0.0f },
        { F::signedPercentFromText, bipolar, " 000%", 0.5f },
        { F::signedPercentFromText, bipolar, "-050%", 0.25f },
        { F::signedPercentFromText, bipolar, "+50%", 0.75f },
        { pan, unit, "-100%", 0.0f },
        { pan, unit, "50", 0.75f },
        { F::integerFromText, voices, "8", 7.0f / 15.0f },
        { F::integerFromText, voices, "99", 1.0f },
        { F::frequencyFromText, unit, "00020hz", 0.0f },
        { F::frequencyFromText, unit, "20.0khz", 1.0f },
        { F::frequencyFromText, unit, "1.1 kHz", cutoffFor (1100.0f) },
        { F::frequencyFromText, unit, "440", cutoffFor (440.0f) },
        { F::frequencyFromText, unit, "2k", cutoffFor (2000.0f) },
    };

    // Parsing clamps to the range: 250% gives 1, −20% gives 0 and 99 voices gives 1. The unit is
    // optional, spaces are allowed, and k or kHz multiplies by 1000.
    for (const auto& c : cases)
        EXPECT_NEAR (c.function (c.parameter, c.text), c.value, 1.0e-5f) << c.text;

    // What holds no number of the kind gives NaN: the parameter keeps its value.
    const std::pair<const exl::TextToValueFunction*, const char*> refused[] = {
        { &F::percentFromText, "" }, { &F::percentFromText, "half" }, { &F::percentFromText, "50 hz" },
        { &F::percentFromText, "nan" }, { &F::percentFromText, "inf%" }, { &F::integerFromText, "8 voices" },
        { &F::frequencyFromText, "1.1 mhz" }, { &F::frequencyFromText, "-" }, { &F::signedPercentFromText, "." },
    };

    for (const auto& [function, text] : refused)
        EXPECT_TRUE (std::isnan ((*function) (voices, text))) << text;

    // Through the parameter, a text that does not parse keeps the current value.
    exl::Parameter mix ("Mix", {}, {}, {}, juce::NormalisableRange<float> (0.0f, 1.0f), 0.3f, F::percent, F::percentFromText, {}, 1);
    // getValueForText keeps the current 0.3, because the percent parser gives NaN for loud.
    EXPECT_FLOAT_EQ (mix.getValueForText ("loud"), 0.3f);
    EXPECT_FLOAT_EQ (mix.getValueForText ("050%"), 0.5f);
}
