#pragma once

#include "ui/editor/ComponentData.h"

namespace qvl
{
// Moves the effect of a slot (0..2) to its left or right neighbour: the two type values
// are exchanged, then every parameter of either slot's effect and its vector-space depths
// between the two slots, each write one host gesture. The third slot is never touched.
void swapEffectSlots (IComponentData& data, int slot, bool toTheLeft);
} // namespace qvl
