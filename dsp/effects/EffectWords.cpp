/*
 * Defines the name constants declared in the header and joins them into effect parameter
 * identifiers, so each slot's parameters differ only by the effect word prefix and the trailing
 * slot number.
 */
#include "dsp/effects/EffectWords.h"

#include "parameters/ParameterId.h"

namespace qvl::effectWords
{
const juce::String effectGroup ("Effect");

const juce::String allpass ("Allpass"), allpassCutoff ("Cutoff"), allpassOrder ("Order");
const juce::String balance ("Balance"), balancePan ("Pan"), balanceGain ("Gain");
const juce::String delay ("Delay"), delayTime ("Time"), delayFeedback ("Feedback"), delayMix ("Mix");
const juce::String diffuser ("Diffuser"), diffuserDelayTime ("DelayTime"), diffuserFeedback ("Feedback"), diffuserMix ("Mix");
const juce::String distortion ("Distortion"), distortionType ("Type"), distortionAmount ("Amount"), distortionMix ("Mix");
const juce::String filter ("Filter"), filterType ("Type"), filterCutoff ("Cutoff"), filterOrder ("Order");
} // namespace qvl::effectWords

namespace qvl
{
ParameterId makeEffectParameterId (const juce::String& effectWord, const juce::String& parameterWord, int slot)
{
    // For example, distortion, distortionAmount and slot 2 give "DistortionAmount2" in the group
    // "Effect", with an empty third member; the shared parameter word "Mix" stays unique through
    // the effect word.
    return { effectWord + parameterWord + juce::String (slot), effectWords::effectGroup, {} };
}
} // namespace qvl
