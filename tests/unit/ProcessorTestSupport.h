/*
 * Helpers shared by the processor tests: reading and writing a parameter by identifier, filling
 * and checking audio buffers, capturing saved state as text and running blocks with empty MIDI.
 */
#pragma once

#include "processor/QuorvelAudioProcessor.h"

#include <cmath>

namespace quorvel::test
{
inline float valueOf (QuorvelAudioProcessor& processor, const char* identifier)
{
    auto* parameter = processor.getParameter (juce::Identifier (identifier));
    // An unknown identifier yields NaN, which fails any float comparison, instead of dereferencing
    // null.
    return parameter != nullptr ? parameter->getValue() : std::numeric_limits<float>::quiet_NaN();
}

inline void setValue (QuorvelAudioProcessor& processor, const char* identifier, float value)
{
    // An unknown identifier is ignored without a sign.
    if (auto* parameter = processor.getParameter (juce::Identifier (identifier)))
        parameter->setValue (value);
}

inline void fillSine (juce::AudioBuffer<float>& buffer, float amplitude, float cyclesPerSample, int offset = 0)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * cyclesPerSample * (float) (i + offset) + (float) ch));
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

inline juce::String stateOf (QuorvelAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // The saved state is read as text, so tests compare its characters.
    return block.toString();
}

inline void processBlocks (QuorvelAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int count = 1)
{
    // The same empty MIDI buffer is reused for every block.
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
        processor.processBlock (buffer, midi);
}
} // namespace quorvel::test
