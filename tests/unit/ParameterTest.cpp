/*
 * Tests for exl::Parameter and its bool and choice forms, and for how the processor builds host
 * and private parameters from the directors' declarations. A parameter stores the normalised value
 * it is given, and dispatchIfChanged calls its value callback with the plain, clamped value only
 * when that differs from the last one dispatched. Text conversions fall back to usable normalised
 * values whenever a text reads as non-finite. The registry tests show hidden declarations living
 * in a separate private processor while staying reachable by identifier, and one dispatch walking
 * every parameter in a fixed order.
 */
#include "TestProcessor.h"
#include "parameters/NumberText.h"

#include <gtest/gtest.h>

namespace
{
using quorvel::test::TestProcessor;

// An interval of 0 and skew of 1 make plain and normalised values equal here.
const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, 0.0f, 1.0f);

juce::StringArray sevenChoices()
{
    // The leading spaces are part of each choice, so only texts with the space match a choice.
    return { " None", " Allpass", " Balance", " Delay", " Diffuser", " Distortion", " Filter" };
}
} // namespace

TEST (Parameter, FirstDispatchCallsEveryCallbackThenOnlyOnChange)
{
    std::vector<float> received;
    exl::Parameter parameter ("P", {}, {}, {}, juce::NormalisableRange<float> (0.0f, 10.0f), 5.0f, {}, {},
                              [&] (float v) { received.push_back (v); }, 1);

    // Default 5 in a 0 to 10 range is normalised 0.5.
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter.getDefaultValue(), 0.5f);

    parameter.dispatchIfChanged();
    parameter.dispatchIfChanged();
    // The first dispatch always delivers; the second finds nothing changed.
    ASSERT_EQ (received.size(), 1u);
    EXPECT_FLOAT_EQ (received.back(), 5.0f);

    parameter.setValue (0.2f);
    parameter.setValue (0.7f);
    parameter.dispatchIfChanged();
    ASSERT_EQ (received.size(), 2u);
    // Only the last of two values set between dispatches arrives.
    EXPECT_FLOAT_EQ (received.back(), 7.0f);

    // Back where it was at the previous dispatch: nothing to do.
    parameter.setValue (0.2f);
    parameter.setValue (0.7f);
    parameter.dispatchIfChanged();
    EXPECT_EQ (received.size(), 2u);

    // Stored unclamped, delivered clamped.
    parameter.setValue (1.5f);
    // 1.5 is kept as given, but the callback receives the range end, 10.
    EXPECT_FLOAT_EQ (parameter.getValue(), 1.5f);
    parameter.dispatchIfChanged();
    EXPECT_FLOAT_EQ (received.back(), 10.0f);
}

TEST (Parameter, NonFiniteValuesNeverReachTheCallback)
{
    std::vector<float> received;
    exl::Parameter parameter ("P", {}, {}, {}, unitRange, 0.25f, {}, {}, [&] (float v) { received.push_back (v); }, 1);
    parameter.dispatchIfChanged();

    parameter.setValue (std::numeric_limits<float>::quiet_NaN());
    parameter.setValue (std::numeric_limits<float>::infinity());
    // Non-finite values are refused, leaving the previous 0.25.
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.25f);
    parameter.dispatchIfChanged();
    EXPECT_EQ (received.size(), 1u);
}

TEST (Parameter, TextsWithoutFunctionsUseOneDecimal)
{
    exl::Parameter parameter ("P", {}, {}, {}, unitRange, 0.0f, {}, {}, {}, 1);
    EXPECT_EQ (parameter.getText (0.5f, 1), "0.5");
    // The maximum length is not applied here: "0.5" comes back whole at length 1, and text that
    // does not parse reads as 0.
    EXPECT_EQ (parameter.getText (1.0f, 1024), "1.0");
    EXPECT_FLOAT_EQ (parameter.getValueForText ("0.25"), 0.25f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("garbage"), 0.0f);
}

TEST (Parameter, ValueForTextIsAlwaysAUsableNormalisedValue)
{
    exl::Parameter parameter ("P", {}, {}, {}, unitRange, 0.3f, {}, [] (const exl::Parameter&, const juce::String& text) {
        return text == "nan" ? std::numeric_limits<float>::quiet_NaN() : text.getFloatValue();
    }, {}, 1);

    // A text function that gives NaN falls back to the default 0.3; 7 and -7 are clamped to the
    // range ends.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("nan"), 0.3f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("7"), 1.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("-7"), 0.0f);
}

// Numbers from outside read as JUCE reads them, but for exponents too long for its int, which
// read as the out-of-range exponents they are.
TEST (Parameter, NumberTextsReadAsJuceReadsThem)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double expected;
    } longExponents[] = {
        { "1e999222222222222222222", infinity },
        { "-1E+999222222222222222222", -infinity },
        { "1e-999222222222222222222", 0.0 },
        { " 0.5e1234567890", infinity },
        // Only the first exponent is read; leading zeros are not digits that count.
        { "2e1e99999999999", 20.0 },
        { "2e00000000000000000003", 2000.0 },
    };
    for (const auto& c : longExponents)
        EXPECT_EQ (exl::readNumberText (c.text), c.expected) << c.text;

    // Ordinary texts, including bad, NaN, infinite and out-of-range ones, must give the same
    // double as juce::String::getDoubleValue; two NaNs count as equal.
    for (const auto* text : { "0.5", "0.30000001192092896", "1e-3", "2E+2", "-7", "abc", "1e", "1e+", "nan", "inf", "4e308", "3e-400", "é1e5" })
    {
        const auto expected = juce::String::fromUTF8 (text).getDoubleValue();
        const auto got = exl::readNumberText (juce::String::fromUTF8 (text));
        EXPECT_TRUE (got == expected || (std::isnan (got) && std::isnan (expected))) << text;
    }

    exl::Parameter parameter ("P", {}, {}, {}, unitRange, 0.3f, {}, {}, {}, 1);
    // A huge negative exponent reads as 0, which is usable; a huge positive one reads as infinity,
    // so the default 0.3 is returned.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("1e-999222222222222222222"), 0.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("1e999222222222222222222"), 0.3f);
}

TEST (BoolParameter, TextsAndSteps)
{
    exl::BoolParameter parameter ("B", {}, {}, {}, false, {}, {}, {}, 1);
    // 0.5 itself still reads as false; only above it is true.
    EXPECT_EQ (parameter.getText (0.5f, 1024), "false");
    EXPECT_EQ (parameter.getText (0.51f, 1024), "true");
    EXPECT_FLOAT_EQ (parameter.getValueForText ("true"), 1.0f);
    // Only the exact text "true" reads as 1; "True" and "1" read as 0.
    EXPECT_FLOAT_EQ (parameter.getValueForText ("True"), 0.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("1"), 0.0f);
    EXPECT_EQ (parameter.getNumSteps(), 1);
    EXPECT_FALSE (parameter.isDiscrete());
    EXPECT_FALSE (parameter.isBoolean());
}

TEST (ChoiceParameter, TextsRoundToTheNearestChoice)
{
    // Default index 3 of 7 choices is normalised 3 / 6 = 0.5.
    exl::ChoiceParameter parameter ("C", {}, {}, {}, sevenChoices(), 3, {}, 1);

    EXPECT_EQ (parameter.getText (0.5f, 1024), " Delay");
    // Texts round to the nearest index: 0.58 * 6 = 3.48 stays on " Delay", 0.59 * 6 = 3.54 moves
    // to " Diffuser".
    EXPECT_EQ (parameter.getText (0.58f, 1024), " Delay");
    EXPECT_EQ (parameter.getText (0.59f, 1024), " Diffuser");
    EXPECT_EQ (parameter.getText (0.5f, 1), "");
    // Short lengths cut the text: 4 gives " De", 1 gives nothing, and NaN gives an empty text.
    EXPECT_EQ (parameter.getText (0.5f, 4), " De");
    EXPECT_EQ (parameter.getText (std::numeric_limits<float>::quiet_NaN(), 1024), "");
    EXPECT_FLOAT_EQ (parameter.getValueForText (" Delay"), 0.5f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("Delay"), 0.0f);
    EXPECT_EQ (parameter.getNumSteps(), 7);
    EXPECT_TRUE (parameter.isDiscrete());
    EXPECT_EQ (parameter.getAllValueStrings(), sevenChoices());
    EXPECT_FLOAT_EQ (parameter.getDefaultValue(), 0.5f);
}

TEST (ParameterCreation, HostIndexOrderIsFloatsIntegersBoolsChoices)
{
    qvl::ParameterDirector visible;
    visible.addFloat ("P", unitRange, 0.0f);
    visible.addBool ("Q", false);
    visible.addFloat ("R", unitRange, 0.0f);
    visible.addChoice ("S", { "a", "b" }, 0);

    TestProcessor processor;
    processor.create (visible);

    // Host indices follow kind first and adding order second, so R comes before Q even though Q
    // was added earlier.
    const char* expected[] = { "P", "R", "Q", "S" };
    ASSERT_EQ (processor.getParameters().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (dynamic_cast<exl::Parameter*> (processor.getParameters()[i])->getParameterID(), expected[i]);
}

TEST (ParameterCreation, HostVisibleParametersWithoutANameAreNamedAfterTheirIdentifiers)
{
    qvl::ParameterDirector visible, hidden;
    visible.addFloat ("Mix", unitRange, 1.0f);
    visible.addBool ("Enable_Lfo1", false);
    visible.addChoice ("ProcessorType1", { "a", "b" }, 0).name = "Slot";
    hidden.addFloat ("Mix_Lfo1", unitRange, 0.0f);

    TestProcessor processor;
    processor.create (visible, hidden);

    EXPECT_EQ (processor.getParameter ("Mix")->getName (1024), "Mix");
    // An unnamed visible parameter takes the display name of its identifier.
    EXPECT_EQ (processor.getParameter ("Enable_Lfo1")->getName (1024), "Enable Lfo 1");
    // A name the module sets stays; the host never sees private parameters.
    EXPECT_EQ (processor.getParameter ("ProcessorType1")->getName (1024), "Slot");
    // A hidden parameter gets no name from its identifier.
    EXPECT_EQ (processor.getParameter ("Mix_Lfo1")->getName (1024), "");
}

TEST (ParameterCreation, HandlesStayValidAfterLaterAdditions)
{
    qvl::ParameterDirector director;
    // addFloat returns a reference into a deque, which pushing more elements does not invalidate.
    auto& first = director.addFloat ("First", unitRange, 0.0f);
    for (int i = 0; i < 1000; ++i)
        director.addFloat ("F" + juce::String (i), unitRange, 0.0f);
    first.name = "Named late";
    EXPECT_EQ (director.floats.front().name, "Named late");
}

TEST (ParameterCreation, IntegerParametersAreContinuous)
{
    qvl::ParameterDirector visible;
    auto& spec = visible.ints.emplace_back();
    spec.identifier = "VoiceCount";
    spec.minimum = 1;
    spec.maximum = 16;
    spec.defaultValue = 8;

    TestProcessor processor;
    processor.create (visible);
    auto* parameter = processor.getParameter ("VoiceCount");
    ASSERT_NE (parameter, nullptr);
    // 8 in 1 to 16 is normalised (8 - 1) / 15.
    EXPECT_FLOAT_EQ (parameter->getDefaultValue(), 7.0f / 15.0f);
    parameter->setValue (0.123f);
    // An arbitrary value is kept, not snapped to an integer step.
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.123f);
}

TEST (ParameterRegistry, PrivateParametersAreReachableButNotHostVisible)
{
    qvl::ParameterDirector visible, hidden;
    visible.addFloat ("Mix", unitRange, 1.0f);
    int privateCalls = 0;
    hidden.addFloat ("Amount", juce::NormalisableRange<float> (-1.0f, 1.0f), 0.0f).valueCallback = [&] (float) { ++privateCalls; };
    hidden.addChoice ("Hidden", { "a", "b" }, 1);

    TestProcessor processor;
    processor.create (visible, hidden);

    EXPECT_EQ (processor.getParameters().size(), 1);
    ASSERT_NE (processor.getParameter ("Amount"), nullptr);
    EXPECT_NE (processor.getRegistry().getPrivateProcessor(), nullptr);
    // The host sees only Mix; both hidden declarations sit in the private processor.
    EXPECT_EQ (processor.getRegistry().getPrivateProcessor()->getParameters().size(), 2);

    const std::vector<juce::Identifier> ids { "Amount", "Hidden", "Mix" };
    // Identifiers from both registries are listed, and an unknown one gives nullptr.
    EXPECT_EQ (processor.getParameterIds(), ids);
    EXPECT_EQ (processor.getParameter ("Missing"), nullptr);

    // Met twice by the dispatch (both registries), called once.
    processor.dispatchParameterValues();
    // The same parameter is reached through both registries yet called once per change.
    EXPECT_EQ (privateCalls, 1);
    processor.getParameter ("Amount")->setValue (0.9f);
    processor.dispatchParameterValues();
    EXPECT_EQ (privateCalls, 2);
}

TEST (ParameterRegistry, NoPrivateProcessorWithoutPrivateParameters)
{
    qvl::ParameterDirector visible;
    visible.addFloat ("Mix", unitRange, 1.0f);
    TestProcessor processor;
    processor.create (visible);
    EXPECT_EQ (processor.getRegistry().getPrivateProcessor(), nullptr);
}

TEST (ParameterRegistry, DispatchCallsWhatChangedInOrderWhoeverSetIt)
{
    qvl::ParameterDirector visible, hidden;
    TestProcessor processor;
    std::vector<juce::String> calls;
    const auto record = [&] (const char* name) { return [&calls, name] (float v) { calls.push_back (name + juce::String (v, 2)); }; };

    visible.addFloat ("A", unitRange, 0.0f).valueCallback = record ("A");
    // B's callback sets a parameter before it in the order and one after it.
    visible.addFloat ("B", unitRange, 0.0f).valueCallback = [&] (float v) {
        calls.push_back ("B" + juce::String (v, 2));
        if (v > 0.5f)
        {
            processor.getParameter ("A")->setValue (0.25f);
            processor.getParameter ("C")->setValue (0.75f);
        }
    };
    visible.addFloat ("C", unitRange, 0.0f).valueCallback = record ("C");
    hidden.addFloat ("H", unitRange, 0.0f).valueCallback = record ("H");
    processor.create (visible, hidden);

    // Clears the record, runs one dispatch walk and returns the calls it made.
    const auto dispatch = [&] {
        calls.clear();
        processor.dispatchParameterValues();
        return calls;
    };
    using Calls = std::vector<juce::String>;

    // The first walk calls every parameter in order, visible ones before the hidden one.
    EXPECT_EQ (dispatch(), (Calls { "A0.00", "B0.00", "C0.00", "H0.00" }));
    EXPECT_EQ (dispatch(), Calls {});

    // Set to the value it already had: nothing to call.
    processor.getParameter ("C")->setValue (0.0f);
    // Setting C to the value it already had changes nothing to dispatch.
    EXPECT_EQ (dispatch(), Calls {});

    // What B sets after itself arrives in the same walk, what it sets before it in the next.
    processor.getParameter ("B")->setValue (0.9f);
    // B sets A and C while the walk is at B: C is still ahead and is called in this walk, A is
    // behind and waits for the next.
    EXPECT_EQ (dispatch(), (Calls { "B0.90", "C0.75" }));
    EXPECT_EQ (dispatch(), Calls { "A0.25" });
    EXPECT_EQ (dispatch(), Calls {});

    processor.getParameter ("H")->setValue (0.5f);
    // A hidden parameter set directly is dispatched like a visible one.
    EXPECT_EQ (dispatch(), Calls { "H0.50" });
}
