/*
 * Defines the identifiers declared in the header and the voice-count range for the editor: 1 to
 * 16, with no step (interval 0) and a linear skew of 1.
 */
#include "processor/ProcessorIdentifiers.h"

namespace qvl::identifiers
{
const juce::Identifier voiceCount ("VoiceCount");
const juce::Identifier bypass ("Bypass");
const juce::Identifier processorType1 ("ProcessorType1");
const juce::Identifier processorType2 ("ProcessorType2");
const juce::Identifier processorType3 ("ProcessorType3");
const juce::Identifier mix ("Mix");
} // namespace qvl::identifiers

namespace qvl
{
const juce::NormalisableRange<float> voiceCountRange (1.0f, 16.0f, 0.0f, 1.0f);
}
