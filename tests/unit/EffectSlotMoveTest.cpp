/*
 * Checks the helpers that name effect parameters, and swapEffectSlots, which exchanges an effect
 * slot with its left or right neighbour. Each swap test builds a QuorvelAudioProcessor with
 * ProcessorComponentData over it, gives every slot parameter its own value and sets the three type
 * parameters. It then snapshots all parameters, swaps the slots and compares the new snapshot with
 * the old one. A GestureRecorder from the test support records which parameters were changed as
 * gestures, in what order, and whether the gestures were well formed.
 */
#include "ProcessorComponentData.h"
#include "parameters/ParameterId.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/EffectParameterNames.h"
#include "ui/controls/EffectSlotMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace quorvel::test;

namespace
{
// There is one type parameter per slot, indexed by slot number.
const juce::Identifier typeIds[] = { "ProcessorType1", "ProcessorType2", "ProcessorType3" };

std::map<juce::String, float> valuesOf (QuorvelAudioProcessor& processor)
{
    // Snapshots every parameter's normalised value, keyed by its id string, so the before and
    // after maps can be compared whole or looked up by id.
    std::map<juce::String, float> values;
    for (const auto& id : processor.getParameterIds())
        values[id.toString()] = processor.getParameter (id)->getValue();
    return values;
}

// The slot of an effect parameter or depth identifier, -1 for any other.
int slotOf (const juce::String& id)
{
    const auto parts = qvl::parseParameterId (id);
    if (parts.group != "Effect")
        return -1;
    // The slot is the base name's last character less '0': DelayTime1 gives 1. This works only for
    // slot numbers of a single digit.
    return parts.base.getLastCharacter() - '0';
}

// The same identifier in the other slot.
juce::String inSlot (const juce::String& id, int slot)
{
    auto parts = qvl::parseParameterId (id);
    // Replaces the slot digit and keeps the other parts of the id: DelayTime1_Effect moved to slot
    // 0 becomes DelayTime0_Effect.
    parts.base = parts.base.dropLastCharacters (1) + juce::String (slot);
    return parts.toString();
}

// Gives every parameter of the three slots a value of its own.
void fillDistinct (QuorvelAudioProcessor& processor)
{
    // Successive multiples of a fixed step, taken modulo 1, give each parameter a different value
    // in [0, 1), so a value copied from the wrong counterpart stands out.
    int n = 0;
    for (const auto& id : processor.getParameterIds())
        if (slotOf (id.toString()) >= 0)
            processor.getParameter (id)->setValue (std::fmod (0.618034f * (float) ++n, 1.0f));
}

// Type values are normalised over seven indices (0 to 6), so index 3 gives 0.5 and index 6 gives
// 1.0.
float typeValue (int typeIndex) { return (float) typeIndex / 6.0f; }
} // namespace

TEST (EffectParameterNames, StemCaptionAndTypeIndex)
{
    struct StemCase { const char* id; const char* stem; };
    // The stem drops the slot digit and every suffix. An id with no slot digit after a name, such
    // as Mix or 0Delay, gives an empty stem.
    for (auto c : { StemCase { "DelayTime1_Effect", "DelayTime" }, StemCase { "AllpassCutoff0_Effect_VectorSpace2Y", "AllpassCutoff" },
                    StemCase { "Mix", "" }, StemCase { "0Delay", "" }, StemCase { "", "" } })
        EXPECT_EQ (qvl::effectParameterStem (c.id), c.stem) << c.id;

    struct CaptionCase { const char* id; const char* caption; };
    for (auto c : { CaptionCase { "AllpassCutoff0_Effect", "Cutoff" }, CaptionCase { "FilterCutoff2_Effect", "Cutoff" },
                    CaptionCase { "BalancePan1_Effect", "Pan" }, CaptionCase { "BalanceGain0_Effect", "Gain" },
                    CaptionCase { "DelayTime0_Effect", "Time" }, CaptionCase { "DelayFeedback1_Effect", "Feedback" },
                    CaptionCase { "DiffuserDelayTime2_Effect", "Time" }, CaptionCase { "DiffuserMix0_Effect", "Mix" },
                    CaptionCase { "DistortionAmount1_Effect", "Amount" }, CaptionCase { "FilterLowShelf0_Effect", "Low Shelf" },
                    CaptionCase { "Delay0_Effect", "" }, CaptionCase { "", "" } })
        EXPECT_EQ (qvl::effectParameterCaption (c.id), c.caption) << c.id;

    struct TypeCase { float value; int index; };
    // The index is the value times 6, rounded and clamped to 0 to 6. For example 1/12 gives 0.5,
    // which rounds to 1, and 1.5 gives 6. Every non-finite value, including positive infinity,
    // gives 0.
    for (auto c : { TypeCase { 0.0f, 0 }, TypeCase { 0.5f, 3 }, TypeCase { 1.0f / 12.0f, 1 }, TypeCase { 1.0f, 6 },
                    TypeCase { 1.5f, 6 }, TypeCase { -0.2f, 0 }, TypeCase { NAN, 0 }, TypeCase { INFINITY, 0 }, TypeCase { -INFINITY, 0 } })
        EXPECT_EQ (qvl::effectTypeIndex (c.value), c.index) << c.value;

    EXPECT_EQ (qvl::effectTypeName (4), "Diffuser");
    // An index past the known types gives an empty name.
    EXPECT_EQ (qvl::effectTypeName (7), "");
}

TEST (EffectSlotMove, ExchangesOnlyTheMovedEffectsBetweenTheTwoSlots)
{
    struct Case
    {
        const char* name;
        int types[3];
        int slot;
        bool toTheLeft;
        const char* movedEffects[2];
    };
    // Each case lists the types of the three slots, the slot that moves, the direction and the
    // effects whose parameters must travel. In the first case slot 0 (type 3) swaps with slot 1
    // (type 0), and only the Delay parameters are exchanged.
    const Case cases[] = {
        { "Delay into an empty slot", { 3, 0, 2 }, 0, false, { "Delay", nullptr } },
        { "Filter past a distortion", { 1, 6, 5 }, 2, true, { "Filter", "Distortion" } },
        { "Delay and Delay", { 3, 3, 0 }, 1, true, { "Delay", nullptr } },
        { "Delay and Filter", { 0, 3, 6 }, 1, false, { "Delay", "Filter" } },
        { "Allpass and Balance", { 1, 2, 1 }, 0, false, { "Allpass", "Balance" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuorvelAudioProcessor processor;
        ProcessorComponentData data (processor);
        fillDistinct (processor);
        for (int k = 0; k < 3; ++k)
            processor.getParameter (typeIds[k])->setValue (typeValue (c.types[k]));

        const auto before = valuesOf (processor);
        // The neighbour is the slot on the side being moved toward.
        const auto other = c.toTheLeft ? c.slot - 1 : c.slot + 1;

        // A parameter counts as moved only if it lives in one of the two slots and its stem starts
        // with one of the moved effect names.
        auto isMoved = [&] (const juce::String& id)
        {
            const auto slot = slotOf (id);
            if (slot != c.slot && slot != other)
                return false;
            for (auto* effect : c.movedEffects)
                if (effect != nullptr && qvl::effectParameterStem (id).startsWith (effect))
                    return true;
            return false;
        };

        GestureRecorder recorder (processor);
        qvl::swapEffectSlots (data, c.slot, c.toTheLeft);
        const auto after = valuesOf (processor);

        // The expected gesture order is the moved slot's type, then the neighbour's type, then
        // each moved parameter in the map's sorted id order.
        std::vector<juce::String> expectedGestures { typeIds[c.slot].toString(), typeIds[other].toString() };
        for (const auto& [id, value] : before)
        {
            if (id == typeIds[c.slot].toString())
                EXPECT_EQ (after.at (id), before.at (typeIds[other].toString()));
            else if (id == typeIds[other].toString())
                EXPECT_EQ (after.at (id), before.at (typeIds[c.slot].toString()));
            else if (isMoved (id))
            {
                // A moved parameter must now hold the value that its namesake in the other slot
                // held before.
                const auto counterpart = inSlot (id, slotOf (id) == c.slot ? other : c.slot);
                EXPECT_EQ (after.at (id), before.at (counterpart)) << id;
                expectedGestures.push_back (id);
            }
            else
                EXPECT_EQ (after.at (id), value) << id;
        }

        bool wellFormed = false;
        // Passes back whether the recorded gestures were well formed, alongside the list of ids.
        EXPECT_EQ (recorder.gestures (wellFormed), expectedGestures);
        EXPECT_TRUE (wellFormed);
    }
}

TEST (EffectSlotMove, OutOfRangeTypeValuesAreClampedAndMoveTheirEffect)
{
    struct Case { float raw; int index; };
    // A raw type of 1.5 clamps to index 6 and a raw type of -0.2 clamps to index 0. After the
    // swap, slot 1 must hold an in-range type value.
    for (auto c : { Case { 1.5f, 6 }, Case { -0.2f, 0 } })
    {
        QuorvelAudioProcessor processor;
        ProcessorComponentData data (processor);
        fillDistinct (processor);
        processor.getParameter (typeIds[0])->setValue (c.raw);
        processor.getParameter (typeIds[1])->setValue (typeValue (2));
        const auto before = valuesOf (processor);

        qvl::swapEffectSlots (data, 0, false);

        // Slot 0 receives the neighbour's type value exactly, as typeValue (2).
        EXPECT_EQ (processor.getParameter (typeIds[0])->getValue(), typeValue (2));
        EXPECT_EQ (qvl::effectTypeIndex (processor.getParameter (typeIds[1])->getValue()), c.index);
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (processor.getParameter (typeIds[1])->getValue(), 1.0f));
        // Balance always moves; Filter only when the clamped type is a filter.
        EXPECT_EQ (processor.getParameter ("BalancePan1_Effect")->getValue(), before.at ("BalancePan0_Effect"));
        const bool filterMoved = processor.getParameter ("FilterCutoff1_Effect")->getValue() == before.at ("FilterCutoff0_Effect");
        EXPECT_EQ (filterMoved, c.index == 6);
    }
}

TEST (EffectSlotMove, NeighbourOutsideTheSlotsChangesNothing)
{
    QuorvelAudioProcessor processor;
    ProcessorComponentData data (processor);
    // Slot 0 has no left neighbour and slot 2 has no right one, so neither call may record any
    // gesture event or change any value.
    const auto before = valuesOf (processor);
    GestureRecorder recorder (processor);
    qvl::swapEffectSlots (data, 0, true);
    qvl::swapEffectSlots (data, 2, false);
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (valuesOf (processor), before);
}
