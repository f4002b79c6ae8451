#pragma once

#include "parameters/ParameterId.h"
#include "ui/editor/ComponentData.h"

namespace qvl
{
// Exchanges two parameters' normalised values, one gesture each (a's first); does nothing
// when either is missing.
void swapParameterValues (IComponentData& data, const juce::Identifier& a, const juce::Identifier& b);

// swapParameterValues on a and b, and with the depth flag on a base parameter also on
// their ten mono-source depths, in source order Macro1 .. Lfo6.
void swapTransformParameters (IComponentData& data, const ParameterId& a, const ParameterId& b, bool withDepths);

// Sets the parameter, and with the depth flag its ten mono-source depths, to the default,
// one gesture each; missing parameters are skipped.
void resetTransformParameter (IComponentData& data, const ParameterId& id, bool withDepths);

// The options menu's items of transform t of vector space v: 1 exchanges the transform with
// t − 1, 2 with t + 1 (enable, type, X and Y with their depths), 3 resets it; other ids and
// neighbours outside 1..4 do nothing.
enum TransformMenuItem
{
    moveUpItem = 1,
    moveDownItem = 2,
    resetItem = 3
};
void applyTransformMenuItem (IComponentData& data, int vectorSpace, int transform, int itemId);
} // namespace qvl
