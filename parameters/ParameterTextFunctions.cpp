/*
 * Converts normalised parameter values to fixed-width display texts and back. Writers map the
 * value through a range, round it and pad it. Readers parse the typed text, check its unit, clamp
 * to the range and renormalise, and return NaN for text they reject. Cutoffs use a square-root law
 * from 20 Hz to 20 kHz, and readers nudge boundary texts so the value they give writes back as the
 * text typed.
 */
#include "parameters/ParameterTextFunctions.h"

#include <cmath>
#include <limits>
#include <optional>

namespace qvl
{
namespace
{
juce::String wholeNumberText (float value)
{
    // Callers round first, so the value has no fraction to show.
    return juce::String ((double) value, 0);
}

juce::String paddedPercent (float magnitude)
{
    // 5.4 gives "005%" and 100 gives "100%": at least three digits.
    return wholeNumberText (std::round (magnitude)).paddedLeft ('0', 3) + "%";
}

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

// A typed number: an optional sign, digits with at most one decimal point, then a unit.
struct TypedNumber
{
    double value = 0.0;
    bool negative = false;
    juce::String unit;
};

std::optional<TypedNumber> parseTypedNumber (const juce::String& text)
{
    // Lowercasing lets "kHz" or "HZ" match the lowercase unit checks, and whitespace after a sign
    // is skipped, so "- 5" reads as -5.
    auto rest = text.trim().toLowerCase();
    TypedNumber number;

    if (rest.startsWithChar ('-') || rest.startsWithChar ('+'))
    {
        number.negative = rest.startsWithChar ('-');
        rest = rest.substring (1).trimStart();
    }

    int length = 0;
    int digits = 0;
    bool point = false;

    for (; length < rest.length(); ++length)
    {
        const auto c = rest[length];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && ! point)
            point = true;
        else
            break;
    }

    // A lone sign or point has no digits and is rejected; "1.2.3" stops at the second point and
    // leaves ".3" as the unit.
    if (digits == 0)
        return std::nullopt;

    number.value = rest.substring (0, length).getDoubleValue();
    if (number.negative)
        number.value = -number.value;

    number.unit = rest.substring (length).trim();
    return number;
}

// A percentage over a range: the typed number is the ranged value times percentPerUnit. A
// typed negative zero ("-000%", which the texts show for small negative values) stays just
// below 0.
float percentOfRangeFromText (const juce::NormalisableRange<float>& range, double percentPerUnit, const juce::String& text)
{
    const auto number = parseTypedNumber (text);
    if (! number || (number->unit.isNotEmpty() && number->unit != "%"))
        return notANumber;

    auto percent = number->value;
    // With range -1..1 and 100 per unit, "-50%" gives -0.5, which is 0.25 on a linear range; "-0%"
    // gives -0.00001, which still writes back as "-000%".
    if (number->negative && std::round (std::abs (percent)) == 0.0)
        percent = -0.001;

    const auto plain = (float) juce::jlimit ((double) range.start, (double) range.end, percent / percentPerUnit);
    return range.convertTo0to1 (plain);
}
} // namespace

float cutoffToFrequency (float normalisedCutoff)
{
    // Without this case 0 would give 20 + 19980^0 = 21 Hz. v = 0.25 gives 20 + 19980^0.5, about
    // 161 Hz, and v = 1 gives 20000 Hz.
    if (normalisedCutoff == 0.0f)
        return 20.0f;

    return 20.0f + std::pow (19980.0f, std::sqrt (normalisedCutoff));
}

float frequencyToCutoff (double frequency)
{
    // The negated test also sends NaN here.
    if (! (frequency > 20.0))
        return 0.0f;

    // Between 20 and 21 Hz only the values next to 0 come close.
    const auto root = std::max (std::log (frequency - 20.0) / std::log (19980.0), 1.0e-6);
    // 161.35 Hz gives root 0.5 and result 0.25; above 20000 Hz the square passes 1 and is capped.
    return (float) std::min (root * root, 1.0);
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

    // Only ranges reaching below zero get the sign column: -0.25 writes "-025%" and 0.25 writes "
    // 025%".
    if (range.start < 0.0f)
        text = text.paddedLeft (x < 0.0f ? '-' : ' ', 5);

    return text;
};

const exl::ValueToTextFunction ParameterTextFunctions::frequency = [] (const exl::Parameter&, float value) {
    const auto f = cutoffToFrequency (value);
    // 440 Hz writes "00440hz", 1500 Hz "01.5khz" and 20000 Hz "20.0khz"; 999.6 Hz rounds to
    // "01000hz".
    const auto text = f >= 1000.0f ? juce::String ((double) (f / 1000.0f), 1) + "k" : wholeNumberText (std::round (f));
    return text.paddedLeft ('0', 5) + "hz";
};

exl::ValueToTextFunction ParameterTextFunctions::percentWithRange (float start, float end)
{
    // This fixed linear range replaces the parameter's own, and the plain value is shown as the
    // percentage itself: with -200..200, 0.25 writes "-100%".
    const juce::NormalisableRange<float> range (start, end, 0.0f, 1.0f);

    return [range] (const exl::Parameter&, float value) {
        const auto x = range.convertFrom0to1 (value);
        return paddedPercent (std::abs (x)).paddedLeft (x < 0.0f ? '-' : ' ', 5);
    };
}

const exl::TextToValueFunction ParameterTextFunctions::integerFromText = [] (const exl::Parameter& parameter, const juce::String& text) {
    const auto number = parseTypedNumber (text);
    if (! number || number->unit.isNotEmpty())
        return notANumber;

    const auto& range = parameter.getNormalisableRange();
    // With a linear range 0..10, "15" clamps to 10 and gives 1, and "7" gives 0.7.
    return range.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, number->value));
};

const exl::TextToValueFunction ParameterTextFunctions::percentFromText = [] (const exl::Parameter&, const juce::String& text) {
    // The percentage is of the normalised value, whatever the range.
    static const juce::NormalisableRange<float> unit (0.0f, 1.0f);
    return percentOfRangeFromText (unit, 100.0, text);
};

const exl::TextToValueFunction ParameterTextFunctions::signedPercentFromText = [] (const exl::Parameter& parameter, const juce::String& text) {
    return percentOfRangeFromText (parameter.getNormalisableRange(), 100.0, text);
};

const exl::TextToValueFunction ParameterTextFunctions::frequencyFromText = [] (const exl::Parameter&, const juce::String& text) {
    const auto number = parseTypedNumber (text);
    if (! number)
        return notANumber;

    const auto& unit = number->unit;
    const auto kilo = unit == "k" || unit == "khz";
    if (! kilo && unit.isNotEmpty() && unit != "hz")
        return notANumber;

    auto frequency = number->value * (kilo ? 1000.0 : 1.0);

    // At 1000 Hz the texts change from hertz to kilohertz: "01000hz" stands for a value just
    // under it, "01.0khz" for one safely over it.
    if (! kilo && std::round (frequency) == 1000.0)
        frequency = 999.75;
    else if (kilo && std::abs (frequency - 1000.0) < 0.5)
        frequency = 1000.5;

    return frequencyToCutoff (frequency);
};

exl::TextToValueFunction ParameterTextFunctions::percentWithRangeFromText (float start, float end)
{
    const juce::NormalisableRange<float> range (start, end, 0.0f, 1.0f);

    return [range] (const exl::Parameter&, const juce::String& text) {
        // One per unit, because the typed percentage is already the plain value in this range.
        return percentOfRangeFromText (range, 1.0, text);
    };
}
} // namespace qvl

namespace qvl
{
juce::String makeChoiceText (const juce::String& tableName)
{
    juce::String text;

    // Lowercase letters and digits are copied as they are: "LowPass2" gives " Low Pass2".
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
