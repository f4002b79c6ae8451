#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorvel::test
{
// Loads the built Quorvel.vst3 through JUCE's VST3 hosting, as a host does.
std::unique_ptr<juce::AudioPluginInstance> loadQuorvelVst3 (double sampleRate = 48000.0, int blockSize = 512);

juce::PluginDescription describeQuorvelVst3();

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// By the plug-in's own identifier, for parameters without a name.
juce::AudioProcessorParameter* findParameterWithIdentifier (juce::AudioPluginInstance& plugin, const juce::String& identifier);
} // namespace quorvel::test
