#pragma once

#include <juce_core/juce_core.h>

namespace qvl::effectWords
{
// The one source of effect parameter names: identifiers are effect word + parameter word +
// slot digit, in the group "Effect". Each effect has its own constants.
extern const juce::String effectGroup;

extern const juce::String allpass, allpassCutoff, allpassOrder;
extern const juce::String balance, balancePan, balanceGain;
extern const juce::String delay, delayTime, delayFeedback, delayMix;
extern const juce::String diffuser, diffuserDelayTime, diffuserFeedback, diffuserMix;
extern const juce::String distortion, distortionType, distortionAmount, distortionMix;
extern const juce::String filter, filterType, filterCutoff, filterOrder;
} // namespace qvl::effectWords

namespace qvl
{
struct ParameterId;

// {effect word + parameter word + slot digit, "Effect", no source}.
ParameterId makeEffectParameterId (const juce::String& effectWord, const juce::String& parameterWord, int slot);
} // namespace qvl
