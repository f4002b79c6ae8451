/*
 * Tests for LfoModulatorController. Each test builds a controller over a DirectorPair, which
 * collects every parameter spec the controller declares into a visible and a hidden list. The
 * tests then check the identifiers, ranges, defaults and value text of those specs. They also
 * drive each callback through dispatchPlain and read back the field it writes in the bound
 * LfoModulator. Every test starts with fresh directors and a fresh LFO, because the controller
 * registers its parameters when it is constructed. The last test puts six controllers on one pair
 * to check declaration order across controllers.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/LfoModulatorController.h"

#include <cmath>

using quorvel::test::DirectorPair;
using quorvel::test::dispatchPlain;
using quorvel::test::findSpec;
using quorvel::test::identifiersOf;
using quorvel::test::textOf;

namespace
{
// Builds the expected hidden amount identifiers for one target, one per mono source in
// monoModulatorNames order, named target, underscore, source name. For example "Scale_Lfo6" with
// the source "Lfo6" gives "Scale_Lfo6_Lfo6", the name the last test looks up.
juce::StringArray amountIdentifiers (const juce::String& target)
{
    juce::StringArray ids;
    for (const auto& source : qvl::monoModulatorNames)
        ids.add (target + "_" + source.name);
    return ids;
}
} // namespace

// For every LFO number, the ids put the parameter name first and the group "LfoN" second, joined
// by an underscore. The number itself is kept in lfoNumber.
TEST (LfoModulatorController, ParameterIdsJoinToTheLfoIdentifiers)
{
    for (int n = 1; n <= qvl::numLfos; ++n)
    {
        const auto ids = qvl::LfoModulatorController::makeParameterIds (n);
        const auto group = "Lfo" + juce::String (n);
        EXPECT_EQ (ids.enable.toString(), "Enable_" + group);
        EXPECT_EQ (ids.shape.toString(), "Shape_" + group);
        EXPECT_EQ (ids.syncType.toString(), "SyncType_" + group);
        EXPECT_EQ (ids.frequency.toString(), "Frequency_" + group);
        EXPECT_EQ (ids.scale.toString(), "Scale_" + group);
        EXPECT_EQ (ids.lfoNumber, n);
    }
}

// Visible specs come in declaration order within each kind: two floats, one bool and two choices,
// and no ints.
TEST (LfoModulatorController, DeclaresRateScaleSwitchShapeAndSyncInOrder)
{
    DirectorPair directors;
    qvl::LfoModulator lfo;
    qvl::LfoModulatorController controller (directors.get(), qvl::LfoModulatorController::makeParameterIds (2), lfo);

    EXPECT_EQ (identifiersOf (directors.visible.floats), juce::StringArray ({ "Frequency_Lfo2", "Scale_Lfo2" }));
    EXPECT_EQ (identifiersOf (directors.visible.bools), juce::StringArray ({ "Enable_Lfo2" }));
    EXPECT_EQ (identifiersOf (directors.visible.choices), juce::StringArray ({ "Shape_Lfo2", "SyncType_Lfo2" }));
    EXPECT_TRUE (directors.visible.ints.empty());

    auto expectedAmounts = amountIdentifiers ("Frequency_Lfo2");
    expectedAmounts.addArray (amountIdentifiers ("Scale_Lfo2"));
    EXPECT_EQ (identifiersOf (directors.hidden.floats), expectedAmounts);
    // Only the two floats are modulation targets, so the hidden list holds one amount per target
    // and source: two targets times ten sources gives twenty.
    EXPECT_EQ (directors.hidden.size(), 20u);

    const auto& frequency = directors.visible.floats[0];
    const auto& scale = directors.visible.floats[1];
    // Both knobs share the bipolar range -1 to 1; Frequency starts in the middle and Scale at the
    // top.
    EXPECT_EQ (frequency.defaultValue, 0.0f);
    EXPECT_EQ (scale.defaultValue, 1.0f);
    EXPECT_EQ (frequency.name, "Frequency");
    EXPECT_EQ (frequency.shortName, "Frequency");
    EXPECT_EQ (scale.name, "Scale");
    for (const auto* spec : { &frequency, &scale })
    {
        EXPECT_EQ (spec->range.start, -1.0f);
        EXPECT_EQ (spec->range.end, 1.0f);
    }

    const auto& enable = directors.visible.bools[0];
    EXPECT_TRUE (enable.defaultValue);
    EXPECT_TRUE (enable.name.isEmpty());

    const auto& shape = directors.visible.choices[0];
    const auto& syncType = directors.visible.choices[1];
    // Each choice name carries a leading space, and both choices start at their first entry.
    EXPECT_EQ (shape.choices, juce::StringArray ({ " Sine", " Cosine", " Bounce", " Square", " Saw", " Triangle" }));
    EXPECT_EQ (syncType.choices, juce::StringArray ({ " Free", " Standard", " Triplet" }));
    EXPECT_EQ (shape.defaultIndex, 0);
    EXPECT_EQ (syncType.defaultIndex, 0);
    EXPECT_TRUE (shape.name.isEmpty());
    EXPECT_TRUE (syncType.name.isEmpty());
}

// Both float knobs display their normalised position as a zero-padded three-digit percent with no
// decimals, so 0.754 reads "075%".
TEST (LfoModulatorController, RateAndScaleShowPercentOfTheKnob)
{
    DirectorPair directors;
    qvl::LfoModulator lfo;
    qvl::LfoModulatorController controller (directors.get(), qvl::LfoModulatorController::makeParameterIds (1), lfo);

    const std::pair<float, const char*> cases[] = { { 0.0f, "000%" }, { 0.5f, "050%" }, { 0.754f, "075%" }, { 1.0f, "100%" } };
    for (const auto& spec : directors.visible.floats)
        for (const auto& [normalised, text] : cases)
            EXPECT_EQ (textOf (spec, normalised), text) << spec.identifier.toString() << " at " << normalised;
}

TEST (LfoModulatorController, SwitchAndChoiceCallbacksFollowTheDisplayRules)
{
    DirectorPair directors;
    qvl::LfoModulator lfo;
    qvl::LfoModulatorController controller (directors.get(), qvl::LfoModulatorController::makeParameterIds (1), lfo);

    // On above one half, as the bool text says "true".
    const std::pair<float, bool> switches[] = { { 0.0f, false }, { 0.5f, false }, { 0.5001f, true }, { 1.0f, true }, { std::nanf (""), false } };
    for (const auto& [value, on] : switches)
    {
        // The field is set to the opposite of the expected result first, so a callback that failed
        // to write would leave the wrong value and fail the check.
        lfo.enabled = ! on;
        ASSERT_TRUE (dispatchPlain (directors.visible, "Enable_Lfo1", value));
        EXPECT_EQ (lfo.enabled, on) << value;
    }

    // Nearest index, clamped; a NaN takes the first choice.
    const std::pair<float, int> shapes[] = { { 0.0f, 0 }, { 0.4f, 0 }, { 0.6f, 1 }, { 2.5f, 3 }, { 4.999995f, 5 }, { 9.0f, 5 }, { -2.0f, 0 }, { std::nanf (""), 0 } };
    // A halfway value of 2.5 lands on index 3, so halves go to the higher index. Out-of-range
    // values such as 9 and -2 clamp to the ends.
    for (const auto& [value, index] : shapes)
    {
        ASSERT_TRUE (dispatchPlain (directors.visible, "Shape_Lfo1", value));
        EXPECT_EQ (lfo.shape, index) << value;
    }

    // A saved 0.333333 of three choices arrives as 0.999999 and must be Standard, not Free.
    const std::pair<float, uint64_t> syncTypes[] = { { 0.0f, 0u }, { 0.999999f, 1u }, { 1.4f, 1u }, { 1.5f, 2u }, { 2.0f, 2u }, { 5.0f, 2u }, { std::nanf (""), 0u } };
    // The sync type index is stored as uint64_t, so the expected indices use the same type.
    for (const auto& [value, index] : syncTypes)
    {
        ASSERT_TRUE (dispatchPlain (directors.visible, "SyncType_Lfo1", value));
        EXPECT_EQ (lfo.syncType, index) << value;
    }
}

// The reference LFO has the same seed and draws once per dispatch, so the phases only match if
// each callback draws exactly one random phase. This includes the first dispatch of 0, which
// equals the default sync type.
TEST (LfoModulatorController, SyncTypeChangeDrawsTheLfosOwnRandomPhase)
{
    DirectorPair directors;
    qvl::LfoModulator lfo, reference;
    lfo.seed (42);
    reference.seed (42);
    qvl::LfoModulatorController controller (directors.get(), qvl::LfoModulatorController::makeParameterIds (1), lfo);

    for (const auto value : { 0.0f, 1.0f, 2.0f, 0.0f })
    {
        reference.randomisePhase();
        dispatchPlain (directors.visible, "SyncType_Lfo1", value);
        EXPECT_EQ (lfo.phase, reference.phase);
        EXPECT_GE (lfo.phase, 0.0);
        EXPECT_LT (lfo.phase, 1.0);
    }
}

TEST (LfoModulatorController, ProcessorOrderGivesTheHostOrderOfLfoParameters)
{
    DirectorPair directors;
    std::array<qvl::LfoModulator, qvl::numLfos> lfos {};
    // The controllers are built in LFO order, and that construction order is what fixes the order
    // of their specs in the shared lists.
    const std::array<qvl::LfoModulatorController, qvl::numLfos> controllers {
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (1), lfos[0] },
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (2), lfos[1] },
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (3), lfos[2] },
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (4), lfos[3] },
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (5), lfos[4] },
        qvl::LfoModulatorController { directors.get(), qvl::LfoModulatorController::makeParameterIds (6), lfos[5] },
    };

    juce::StringArray floats, bools, choices;
    for (int n = 1; n <= qvl::numLfos; ++n)
    {
        const auto g = "_Lfo" + juce::String (n);
        floats.addArray ({ "Frequency" + g, "Scale" + g });
        bools.add ("Enable" + g);
        choices.addArray ({ "Shape" + g, "SyncType" + g });
        // Each controller keeps a reference to the LFO it was given, not a copy.
        EXPECT_EQ (&controllers[(size_t) n - 1].lfo, &lfos[(size_t) n - 1]);
    }

    EXPECT_EQ (identifiersOf (directors.visible.floats), floats);
    EXPECT_EQ (identifiersOf (directors.visible.bools), bools);
    EXPECT_EQ (identifiersOf (directors.visible.choices), choices);
    // Six controllers with twenty amounts each give 120 hidden specs.
    EXPECT_EQ (directors.hidden.size(), 120u);

    // Each controller's callbacks reach its own LFO.
    dispatchPlain (directors.visible, "Shape_Lfo4", 3.0f);
    EXPECT_EQ (lfos[3].shape, 3);
    // The untouched LFO 3 keeps shape 0, which shows that a dispatch reaches only the controller
    // owning that identifier.
    EXPECT_EQ (lfos[2].shape, 0);
    EXPECT_NE (findSpec (directors.hidden.floats, "Scale_Lfo6_Lfo6"), nullptr);
}
