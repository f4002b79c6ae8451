#pragma once

#include <juce_core/juce_core.h>

namespace qvl
{
// The characters of an identifier before its first decimal digit; empty when it has no
// digit or begins with one. "DelayTime1_Effect" gives "DelayTime".
juce::String effectParameterStem (const juce::String& identifier);

// The caption of an effect knob from its identifier: the effect's name, the group and the
// slot digits go, a space comes before each later capital. "DelayFeedback1_Effect" gives
// "Feedback", "DiffuserDelayTime0_Effect" gives "Time".
juce::String effectParameterCaption (const juce::String& identifier);

// The name of an effect type by its index 0..6 ("None", "Allpass" .. "Filter"); empty
// outside that range.
juce::String effectTypeName (int typeIndex);

// The type index of a slot's normalised type value: the nearest integer to 6·v, halves
// away from zero, clamped to 0..6; a value that is not finite gives 0 (a host may send one).
int effectTypeIndex (float normalisedTypeValue);
} // namespace qvl
