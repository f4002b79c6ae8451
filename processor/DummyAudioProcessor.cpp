/*
 * Builds the processor with one stereo input bus and one stereo output bus, each enabled by
 * default.
 */
#include "processor/DummyAudioProcessor.h"

namespace exl
{
DummyAudioProcessor::DummyAudioProcessor()
    : PluginProcessor (BusesProperties()
                           .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}
} // namespace exl
