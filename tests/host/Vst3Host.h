#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quorvel::test
{
// Loads the built Quorvel.vst3 through JUCE's VST3 hosting, as a host does; null, with the
// reason on standard error, when it cannot.
std::unique_ptr<juce::AudioPluginInstance> loadQuorvelVst3 (double sampleRate = 48000.0,
                                                            int blockSize = 512,
                                                            const juce::String& path = QUORVEL_VST3_PATH);

juce::PluginDescription describeQuorvelVst3 (const juce::String& path = QUORVEL_VST3_PATH);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// By the plug-in's own identifier, for parameters without a name.
juce::AudioProcessorParameter* findParameterWithIdentifier (juce::AudioPluginInstance& plugin, const juce::String& identifier);

// The plug-in's own state document inside the host's VST3 state; empty when there is none.
juce::String readStateDocument (juce::AudioPluginInstance& plugin);

// Loads a document as a host restores a project.
void writeStateDocument (juce::AudioPluginInstance& plugin, const juce::String& document);
} // namespace quorvel::test
