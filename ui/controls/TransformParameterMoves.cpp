/*
 * Edits the enable, type, X and Y parameters of one transform in a vector space from its options
 * menu. Moving a transform up or down exchanges its values with the neighbour's, and reset returns
 * them to their defaults. Each write is wrapped in its own begin and end change gesture, so the
 * host sees each value as a complete edit. X and Y also carry their per-source modulation depths.
 * These are found by rebuilding the ParameterId with the same base and group and each mono
 * modulator's name; enable and type have no depths.
 */
#include "ui/controls/TransformParameterMoves.h"

#include "dsp/modulation/ModulatorIds.h"
#include "dsp/modulation/TransformController.h"

namespace qvl
{
namespace
{
// Begin, set and end together, so each value reaches the host as one complete gesture rather than
// an open one.
void write (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

void resetToDefault (IComponentData& data, const juce::Identifier& id)
{
    if (auto* parameter = data.getParameter (id))
        write (*parameter, parameter->getDefaultValue());
}
} // namespace

void swapParameterValues (IComponentData& data, const juce::Identifier& a, const juce::Identifier& b)
{
    auto* pA = data.getParameter (a);
    auto* pB = data.getParameter (b);
    if (pA == nullptr || pB == nullptr)
        return;

    // Both values are read before either write; writing pA first would otherwise leave pB
    // receiving its own value back.
    const auto valueA = pA->getValue();
    const auto valueB = pB->getValue();
    write (*pA, valueB);
    write (*pB, valueA);
}

void swapTransformParameters (IComponentData& data, const ParameterId& a, const ParameterId& b, bool withDepths)
{
    swapParameterValues (data, a.toIdentifier(), b.toIdentifier());

    // Depths belong only to a base parameter: an id that already names a source is itself a depth,
    // so only its own value is swapped.
    if (! withDepths || a.source.isNotEmpty())
        return;

    for (const auto& source : monoModulatorNames)
        swapParameterValues (data,
                             ParameterId { a.base, a.group, source.name }.toIdentifier(),
                             ParameterId { b.base, b.group, source.name }.toIdentifier());
}

void resetTransformParameter (IComponentData& data, const ParameterId& id, bool withDepths)
{
    resetToDefault (data, id.toIdentifier());

    if (! withDepths || id.source.isNotEmpty())
        return;

    for (const auto& source : monoModulatorNames)
        resetToDefault (data, ParameterId { id.base, id.group, source.name }.toIdentifier());
}

void applyTransformMenuItem (IComponentData& data, int vectorSpace, int transform, int itemId)
{
    const auto own = TransformController::makeParameterIds (vectorSpace, transform);

    if (itemId == moveUpItem || itemId == moveDownItem)
    {
        // Example: moveUp on transform 3 pairs it with transform 2; moveDown on transform 4 gives
        // 5, which the range check below rejects.
        const auto otherIndex = itemId == moveUpItem ? transform - 1 : transform + 1;
        if (otherIndex < 1 || otherIndex > 4)
            return;

        const auto other = TransformController::makeParameterIds (vectorSpace, otherIndex);
        // Enable and type have no depths, so false skips the depth loop; X and Y pass true to move
        // their depths with them.
        swapTransformParameters (data, own.enable, other.enable, false);
        swapTransformParameters (data, own.type, other.type, false);
        swapTransformParameters (data, own.x, other.x, true);
        swapTransformParameters (data, own.y, other.y, true);
    }
    else if (itemId == resetItem)
    {
        resetTransformParameter (data, own.enable, false);
        resetTransformParameter (data, own.type, false);
        resetTransformParameter (data, own.x, true);
        resetTransformParameter (data, own.y, true);
    }
}
} // namespace qvl
