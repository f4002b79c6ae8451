/*
 * A minimal exl::PluginProcessor with a stereo input and output and no audio work, for testing
 * parameter registration and state documents apart from the real engine. create registers the
 * parameters. saveState and loadState wrap the host-facing state calls as text.
 */
#pragma once

#include "parameters/ParameterCreationHandler.h"
#include "parameters/ParameterDirector.h"
#include "processor/PluginProcessor.h"

namespace quorvel::test
{
// A bare processor of the framework, filled from a pair of directors.
class TestProcessor : public exl::PluginProcessor
{
public:
    TestProcessor()
        : exl::PluginProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    void create (const qvl::ParameterDirector& visible, const qvl::ParameterDirector& hidden = {})
    {
        // Visible parameters go through ParameterCreationHandler and hidden ones through
        // PrivateParameterCreationHandler. The hidden director defaults to empty.
        exl::ParameterCreationHandler (*this).createAll (visible);
        exl::PrivateParameterCreationHandler (*this).createAll (hidden);
    }

    juce::String saveState()
    {
        juce::MemoryBlock block;
        getStateInformation (block);
        return block.toString();
    }

    // The size passed is the UTF-8 byte count, which differs from the character count for
    // non-ASCII text.
    void loadState (const juce::String& text) { setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using exl::PluginProcessor::processBlock;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
};
} // namespace quorvel::test
