#pragma once

#include "processor/PluginProcessor.h"

namespace exl
{
// Owns the private parameters: the registry and the state document reach them, no host does.
class DummyAudioProcessor : public PluginProcessor
{
public:
    DummyAudioProcessor();

    const juce::String getName() const override { return "Dummy"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};
} // namespace exl
