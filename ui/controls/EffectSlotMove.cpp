/*
 * Swaps the effects of two neighbouring slots. First the two slot type parameters are exchanged.
 * Then the values and per-source modulation depths of every parameter of the effect types involved
 * are exchanged between the two slots. Each write is a begin/set/end gesture so the host records
 * it as a user change. New values are gathered first and written afterwards, so every value read
 * is still the one from before the swap.
 */
#include "ui/controls/EffectSlotMove.h"

#include "dsp/effects/EffectWords.h"
#include "parameters/ParameterId.h"
#include "processor/ProcessorIdentifiers.h"
#include "processor/QuorvelProcessor.h"
#include "ui/controls/EffectParameterNames.h"

#include <cmath>
#include <map>

namespace qvl
{
namespace
{
// Maps slot 0, 1 or 2 to its type parameter identifier. The slot is not checked here;
// swapEffectSlots validates it before calling.
const juce::Identifier& typeParameterId (int slot)
{
    static const juce::Identifier* const ids[] = { &identifiers::processorType1, &identifiers::processorType2, &identifiers::processorType3 };
    return *ids[slot];
}

// Non-finite values become 0, and others are clamped to 0..1 before being written to the other
// slot.
float sanitisedValue (float value)
{
    return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
}

// The begin and end gesture calls around the write let the host treat it as one complete edit.
void write (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

// Rebuilds an effect parameter identifier for another slot from its stem, the effect group and an
// empty source.
juce::Identifier slotIdentifier (const juce::String& stem, int slot)
{
    return ParameterId { stem + juce::String (slot), effectWords::effectGroup, {} }.toIdentifier();
}
} // namespace

void swapEffectSlots (IComponentData& data, int slot, bool toTheLeft)
{
    const auto other = toTheLeft ? slot - 1 : slot + 1;
    // Both slots must lie in 0..numSlots − 1: moving slot 0 to the left gives other = −1 and does
    // nothing.
    if (! juce::isPositiveAndBelow (slot, numSlots) || ! juce::isPositiveAndBelow (other, numSlots))
        return;

    auto* typeA = data.getParameter (typeParameterId (slot));
    auto* typeB = data.getParameter (typeParameterId (other));
    if (typeA == nullptr || typeB == nullptr)
        return;

    // Both type values are read before either is written, so the second write does not see the
    // first.
    const auto a = sanitisedValue (typeA->getValue());
    const auto b = sanitisedValue (typeB->getValue());
    write (*typeA, b);
    write (*typeB, a);

    juce::StringArray names;
    // Collects the names of the effect types in both slots. Empty slots are skipped, and two slots
    // of the same type add the name only once.
    for (auto type : { effectTypeIndex (a), effectTypeIndex (b) })
        if (type != (int) ProcessorType::None)
            names.addIfNotAlreadyThere (effectTypeName (type));

    // Matching on the stem's start keeps a Delay move off the Diffuser's DelayTime.
    auto belongsToMovedEffect = [&names] (const juce::String& stem)
    {
        for (const auto& name : names)
            if (stem.startsWith (name))
                return true;
        return false;
    };

    // Keyed by identifier, so the same pair reached again through another slot's identifier with
    // that stem overwrites one entry instead of writing twice. Since reads come from values not
    // yet written, repeats give identical results.
    std::map<juce::Identifier, float> pending;
    auto exchange = [&] (const juce::Identifier& idS, const juce::Identifier& idO)
    {
        auto* pS = data.getParameter (idS);
        auto* pO = data.getParameter (idO);
        if (pS == nullptr || pO == nullptr)
            return;
        pending[idO] = pS->getValue();
        pending[idS] = pO->getValue();
    };

    for (const auto& id : data.getParameterIds())
    {
        // Only plain effect parameters of the effect group are considered; identifiers with a
        // modulation source are handled below through their base parameter.
        const auto parts = parseParameterId (id.toString());
        if (parts.group != effectWords::effectGroup || parts.source.isNotEmpty())
            continue;

        const auto stem = effectParameterStem (id.toString());
        if (stem.isEmpty() || ! belongsToMovedEffect (stem))
            continue;

        const auto idS = slotIdentifier (stem, slot);
        const auto idO = slotIdentifier (stem, other);
        // A stem that does not exist in both slots is skipped, leaving its parameters untouched.
        if (data.getParameter (idS) == nullptr || data.getParameter (idO) == nullptr)
            continue;

        exchange (idS, idO);

        // Order and Type have no depths: their depth identifiers are simply not registered.
        for (const auto& source : polyModulatorNames)
            exchange (idS.toString() + "_" + source.name, idO.toString() + "_" + source.name);
    }

    // Written only after every pair is gathered, so no later read sees a value already swapped.
    for (const auto& [id, value] : pending)
        if (auto* parameter = data.getParameter (id))
            write (*parameter, value);
}
} // namespace qvl
