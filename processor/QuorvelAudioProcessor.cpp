#include "processor/QuorvelAudioProcessor.h"

#include "QuorvelResources.h"
#include "dsp/SafeMath.h"
#include "parameters/ParameterCreationHandler.h"
#include "parameters/ParameterTextFunctions.h"
#include "presets/PresetSystem.h"
#include "processor/ProcessorIdentifiers.h"

#include <cmath>

QuorvelAudioProcessor::QuorvelAudioProcessor()
    : exl::PluginProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (directors)
{
    auto& voiceCount = parameterDirector.ints.emplace_back();
    voiceCount.identifier = qvl::identifiers::voiceCount;
    voiceCount.minimum = 1;
    voiceCount.maximum = 16;
    voiceCount.defaultValue = 8;
    voiceCount.versionHint = 1;
    voiceCount.name = "Voices";
    voiceCount.valueToText = qvl::ParameterTextFunctions::integer;
    voiceCount.valueCallback = [this] (float value) { setVoiceCount (value); };

    auto& bypass = parameterDirector.addBool (qvl::identifiers::bypass, false);
    bypass.name = "Bypass";
    bypass.valueCallback = [this] (float value) { bypassed = qvl::isSwitchOn (value); };

    exl::ParameterCreationHandler (*this).createAll (parameterDirector);
    exl::PrivateParameterCreationHandler (*this).createAll (privateParameterDirector);

    int size = 0;
    const auto* starter = getStarterPreset (size);
    setStateInformation (starter, size);
}

QuorvelAudioProcessor::~QuorvelAudioProcessor() = default;

const char* QuorvelAudioProcessor::getStarterPreset (int& sizeInBytes)
{
    sizeInBytes = QuorvelResources::StarterPreset_quorvelSize;
    return QuorvelResources::StarterPreset_quorvel;
}

juce::AudioProcessorParameter* QuorvelAudioProcessor::getBypassParameter() const
{
    return getParameter (qvl::identifiers::bypass);
}

juce::AudioProcessorEditor* QuorvelAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void QuorvelAudioProcessor::setVoiceCount (float value)
{
    const auto count = qvl::roundToIndex (value, 1, qvl::maxVoices);
    engine.setVoiceCount (count);

    for (auto& space : vectorSpaces)
        space.voiceCount = (uint64_t) count;
}

void QuorvelAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = newSampleRate;
    chunkLengthMs = 10000.0;

    const auto maximumBlockSize = std::max (maximumExpectedSamplesPerBlock, 1);
    engine.prepare (getTotalNumOutputChannels(), sampleRate, maximumBlockSize);
    workingVoices.reserve (maximumBlockSize);
    prepared = sampleRate > 0.0;
}

void QuorvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    dispatchParameterValues();

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = std::min (buffer.getNumChannels(), qvl::maxChannels);

    // Output channels that have no input carry whatever the host left there.
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (bypassed || ! prepared)
        return;

    float monoValues[qvl::numMonoModulators] {};

    // Host tempo and position; a value that is not finite or not positive counts as absent.
    double beatsPerSample = 0.0;
    double position = 0.0;
    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto info = hostPlayHead->getPosition())
        {
            auto bpm = info->getBpm().orFallback (120.0);
            if (! std::isfinite (bpm) || bpm <= 0.0)
                bpm = 120.0;
            beatsPerSample = bpm / (sampleRate * 60.0);
            beatPosition += numSamples * beatsPerSample;
            if (! std::isfinite (beatPosition))
                beatPosition = 0.0;

            const auto ppq = info->getPpqPosition();
            position = (ppq.hasValue() && std::isfinite (*ppq)) ? *ppq : beatPosition;
        }
    }

    const auto chunkLength = (int) (chunkLengthMs / 1000.0 * sampleRate);

    for (int chunkStart = 0; chunkStart < numSamples;)
    {
        const auto chunkEnd = chunkLength <= 0 ? numSamples : std::min (numSamples, chunkStart + chunkLength);
        const auto length = chunkEnd - chunkStart;
        position += length * beatsPerSample;

        for (auto& space : vectorSpaces)
            space.update();

        const auto voiceCount = engine.getVoiceBuffers().getNumVoices();
        for (int slot = 0; slot < qvl::numSlots; ++slot)
            engine.updateSlot (slot, vectorSpaces.data(), voiceCount);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, chunkStart);
            auto& voices = engine.getVoiceBuffers();
            voices.fill (samples, length);
            workingVoices.copyFrom (voices);

            for (int slot = 0; slot < qvl::numSlots; ++slot)
                engine.processSlot (slot, ch, workingVoices);

            const auto mix = engine.getMix();
            const auto n = workingVoices.getNumVoices();
            const auto scale = n > 0 ? 1.0f / (float) n : 0.0f;

            for (int i = 0; i < length; ++i)
            {
                float sum = 0.0f;
                for (int v = 0; v < n; ++v)
                    sum += workingVoices[v][i];
                samples[i] = (1.0f - mix) * samples[i] + sum * scale * mix;
            }
        }

        chunkStart = chunkEnd;
    }

    if (openEditorCount.load() > 0)
        publishValues (monoValues);
}

void QuorvelAudioProcessor::publishValues (const float (&monoValues)[qvl::numMonoModulators])
{
    for (size_t k = 0; k < publishedMonoValues.size(); ++k)
        publishedMonoValues[k].store (monoValues[k]);

    for (size_t s = 0; s < vectorSpaces.size(); ++s)
    {
        for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
        {
            publishedValues[2 * s][v].store (vectorSpaces[s].output.x[v]);
            publishedValues[2 * s + 1][v].store (vectorSpaces[s].output.y[v]);
            publishedBaseValues[2 * s][v].store (vectorSpaces[s].layout.x[v]);
            publishedBaseValues[2 * s + 1][v].store (vectorSpaces[s].layout.y[v]);
        }
    }
}

void QuorvelAudioProcessor::getValues (float (&values)[qvl::numMonoModulators])
{
    for (size_t k = 0; k < publishedMonoValues.size(); ++k)
        values[k] = publishedMonoValues[k].load();
}

void QuorvelAudioProcessor::getValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator)
{
    if (polyModulator < 0 || polyModulator >= qvl::numPolyModulators)
        return;

    for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
        values[polyModulator][v] = publishedValues[(size_t) polyModulator][v].load();
}

void QuorvelAudioProcessor::getBaseValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator)
{
    if (polyModulator < 0 || polyModulator >= qvl::numPolyModulators)
        return;

    for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
        values[polyModulator][v] = publishedBaseValues[(size_t) polyModulator][v].load();
}
