/*
 * Tests for MacroModulator. Each constructed macro declares one visible bipolar float knob and no
 * hidden amounts. The knob shows its value as a percent, and its callback copies the plain value
 * into the macro's value field.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/MacroModulator.h"

#include <array>

using quorvel::test::DirectorPair;
using quorvel::test::dispatchPlain;
using quorvel::test::identifiersOf;
using quorvel::test::textOf;

// The four macros declare their knobs in construction order. Each knob is continuous and linear
// (interval 0, skew 1) over -1 to 1 and starts at 0. No hidden specs appear, so a macro has no
// modulation amounts of its own.
TEST (MacroModulator, DeclaresOneBipolarKnobPerMacroInOrder)
{
    DirectorPair directors;
    std::array<qvl::MacroModulator, qvl::numMacros> macros { qvl::MacroModulator { directors.get(), 1 },
                                                             qvl::MacroModulator { directors.get(), 2 },
                                                             qvl::MacroModulator { directors.get(), 3 },
                                                             qvl::MacroModulator { directors.get(), 4 } };

    EXPECT_EQ (identifiersOf (directors.visible.floats), juce::StringArray ({ "Macro_1", "Macro_2", "Macro_3", "Macro_4" }));
    EXPECT_EQ (directors.hidden.size(), 0u);
    EXPECT_EQ (directors.visible.size(), 4u);

    for (int n = 1; n <= qvl::numMacros; ++n)
    {
        const auto& spec = directors.visible.floats[(size_t) n - 1];
        EXPECT_EQ (spec.identifier, qvl::MacroModulator::makeParameterId (n));
        EXPECT_EQ (spec.name, "Macro " + juce::String (n));
        EXPECT_EQ (spec.shortName, "M" + juce::String (n));
        EXPECT_TRUE (spec.label.isEmpty());
        EXPECT_EQ (spec.range.start, -1.0f);
        EXPECT_EQ (spec.range.end, 1.0f);
        EXPECT_EQ (spec.range.interval, 0.0f);
        EXPECT_EQ (spec.range.skew, 1.0f);
        EXPECT_EQ (spec.defaultValue, 0.0f);
        EXPECT_EQ (macros[(size_t) n - 1].value, 0.0f);
    }
}

TEST (MacroModulator, ValueTextIsThePercentOfTheKnob)
{
    DirectorPair directors;
    qvl::MacroModulator macro (directors.get(), 1);
    const auto& spec = directors.visible.floats.front();

    // 0.226516 is 22.65 percent and reads "023%", so the percent is rounded to the nearest whole
    // number, not cut off.
    const std::pair<float, const char*> cases[] = { { 0.0f, "000%" }, { 0.5f, "050%" }, { 0.226516f, "023%" }, { 1.0f, "100%" } };
    for (const auto& [normalised, text] : cases)
        EXPECT_EQ (textOf (spec, normalised), text) << normalised;
}

TEST (MacroModulator, CallbackStoresThePlainValue)
{
    DirectorPair directors;
    qvl::MacroModulator macro (directors.get(), 3);

    // Plain values, the endpoints included, are stored unchanged.
    for (const auto value : { -1.0f, -0.25f, 0.0f, 0.75f, 1.0f })
    {
        ASSERT_TRUE (dispatchPlain (directors.visible, "Macro_3", value));
        EXPECT_EQ (macro.value, value);
    }
}
