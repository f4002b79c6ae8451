#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qvl::identifiers
{
// Identifiers written directly rather than joined from parts.
extern const juce::Identifier voiceCount;
extern const juce::Identifier bypass;
extern const juce::Identifier processorType1;
extern const juce::Identifier processorType2;
extern const juce::Identifier processorType3;
extern const juce::Identifier mix;
} // namespace qvl::identifiers

namespace qvl
{
// For the voice-count controls of the editor.
extern const juce::NormalisableRange<float> voiceCountRange;
} // namespace qvl
