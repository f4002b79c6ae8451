/*
 * The plugin's audio processor. The constructor adds the voice-count and bypass specs, creates
 * every parameter from the two directors and then loads the embedded starter preset. Each block
 * first dispatches changed parameter values, then cuts the block into chunks. For each chunk it
 * updates the macros, LFOs and vector spaces, then updates the engine's three slots. For each
 * channel it copies the samples into the working voices, runs the slots in order and blends the
 * voice average back into the channel. The stereo output limiter runs last, and modulator values
 * are copied into atomics for the editor only while one is open.
 */
#include "processor/QuorvelAudioProcessor.h"
#include "dsp/kit/CpuClones.h"

#include "QuorvelResources.h"
#include "dsp/modulation/ModulatorChunkUpdate.h"
#include "dsp/kit/SafeMath.h"
#include "parameters/ParameterCreationHandler.h"
#include "parameters/ParameterTextFunctions.h"
#include "presets/PresetSystem.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/editor/QuorvelAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The average of the voices blended with the dry channel, in place. Each sum adds the voices
// in the same order, from 0, four voices per pass over a tile of sums.
EXL_AVX2_CLONES void mixVoices (const qvl::VoiceBuffers& voices, float* samples, int length, float mix) noexcept
{
    const auto n = voices.size();
    // With no voices the scale is 0, so the result is only the dry part, (1 - mix) times the
    // input.
    const auto scale = n > 0 ? 1.0f / (float) n : 0.0f;

    // The sums live on the stack in fixed tiles, so any block length works without allocation: 600
    // samples run as tiles of 256, 256 and 88.
    constexpr int tileLength = 256;
    float sums[tileLength];

    for (int t0 = 0; t0 < length; t0 += tileLength)
    {
        const auto m = std::min (tileLength, length - t0);
        std::fill_n (sums, m, 0.0f);

        int v = 0;
        // With six voices this loop takes voices 0 to 3 in one pass and the loop below adds 4 and
        // 5. The parentheses keep each sum's additions in voice order.
        for (; v + 4 <= n; v += 4)
        {
            const auto* a = voices[v] + t0;
            const auto* b = voices[v + 1] + t0;
            const auto* c = voices[v + 2] + t0;
            const auto* d = voices[v + 3] + t0;
            for (int i = 0; i < m; ++i)
                sums[i] = (((sums[i] + a[i]) + b[i]) + c[i]) + d[i];
        }

        for (; v < n; ++v)
        {
            const auto* voice = voices[v] + t0;
            for (int i = 0; i < m; ++i)
                sums[i] += voice[i];
        }

        // mix 0 keeps the dry channel and mix 1 gives the voice average. For example, dry 1.0,
        // average 0.2 and mix 0.25 give 0.75 × 1.0 + 0.25 × 0.2 = 0.8.
        for (int i = 0; i < m; ++i)
            samples[t0 + i] = (1.0f - mix) * samples[t0 + i] + sums[i] * scale * mix;
    }
}
} // namespace

QuorvelAudioProcessor::QuorvelAudioProcessor()
    : exl::PluginProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      engine (directors)
{
    // The engine and the other members built from the directors have already added their specs in
    // the initialiser list, so these two specs come after theirs.
    auto& voiceCount = parameterDirector.ints.emplace_back();
    voiceCount.identifier = qvl::identifiers::voiceCount;
    voiceCount.minimum = 1;
    voiceCount.maximum = 16;
    voiceCount.defaultValue = 8;
    voiceCount.versionHint = 1;
    voiceCount.name = "Voices";
    voiceCount.valueToText = qvl::ParameterTextFunctions::integer;
    voiceCount.textToValue = qvl::ParameterTextFunctions::integerFromText;
    voiceCount.valueCallback = [this] (float value) { setVoiceCount (value); };

    auto& bypass = parameterDirector.addBool (qvl::identifiers::bypass, false);
    bypass.name = "Bypass";
    bypass.valueCallback = [this] (float value) { bypassed = qvl::isSwitchOn (value); };

    // A fixed seed gives the same LFO start phases on every construction.
    seedLfos (1);

    exl::ParameterCreationHandler (*this).createAll (parameterDirector);
    exl::PrivateParameterCreationHandler (*this).createAll (privateParameterDirector);
    // The lookup has to follow createAll. Caching it here keeps getBypassParameter a plain read.
    bypassParameter = getParameter (qvl::identifiers::bypass);

    int size = 0;
    const auto* starter = getStarterPreset (size);
    // Runs after both createAll calls so the registry can find the parameters the preset names.
    // Every parameter then starts from the preset rather than from its spec default.
    setStateInformation (starter, size);
}

QuorvelAudioProcessor::~QuorvelAudioProcessor() = default;

const char* QuorvelAudioProcessor::getStarterPreset (int& sizeInBytes)
{
    sizeInBytes = QuorvelResources::StarterPreset_quorvelSize;
    return QuorvelResources::StarterPreset_quorvel;
}

juce::ValueTree QuorvelAudioProcessor::getPresetTree()
{
    return qvl::PresetSystem::getPresetTree (presetSystem, *this);
}

juce::AudioProcessorParameter* QuorvelAudioProcessor::getBypassParameter() const
{
    return bypassParameter;
}

juce::AudioProcessorEditor* QuorvelAudioProcessor::createEditor()
{
    return new QuorvelAudioProcessorEditor (*this);
}

void QuorvelAudioProcessor::seedLfos (int64_t seed) noexcept
{
    // Each LFO draws its start phases from its own generator, never shared with another thread.
    for (size_t n = 0; n < lfos.size(); ++n)
        lfos[n].seed (seed * 1000 + (int64_t) n);
}

void QuorvelAudioProcessor::setVoiceCount (float value)
{
    // The engine's voice buffers and every vector space get the same count, and each controller
    // lays its voices out again for that count.
    const auto count = qvl::roundToIndex (value, 1, qvl::maxVoices);
    engine.setVoiceCount (count);

    for (size_t v = 0; v < vectorSpaces.size(); ++v)
    {
        vectorSpaces[v].voiceCount = (uint64_t) count;
        vectorSpaceControllers[v].layoutVoices();
    }
}

void QuorvelAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // Nothing can be sized from a rate like that: keep passing audio through.
    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
    {
        prepared = false;
        updateLatency();
        return;
    }

    sampleRate = newSampleRate;
    // 10000 ms is 480000 samples at 48 kHz, longer than any usual block, so a block normally runs
    // as a single chunk.
    chunkLengthMs = 10000.0;

    for (auto& lfo : lfos)
        lfo.sampleRate = sampleRate;

    outputLimiter->prepare (sampleRate);

    // A host maximum of 0 or less is treated as 1.
    const auto maximumBlockSize = std::max (maximumExpectedSamplesPerBlock, 1);
    engine.prepare (getTotalNumOutputChannels(), sampleRate, maximumBlockSize);
    workingVoices.reserve (maximumBlockSize);
    prepared = true;
    // Comes after prepared is set, because the reported latency depends on it.
    updateLatency();
}

void QuorvelAudioProcessor::numChannelsChanged()
{
    updateLatency();
}

void QuorvelAudioProcessor::updateLatency()
{
    // The host's buffer has as many channels as the wider side: only a two-channel one runs
    // the output stage and its look-ahead.
    const auto bufferChannels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    // Mono in and stereo out gives 2 channels, so the limiter's latency is reported. One channel
    // on each side reports 0, and so does an unprepared processor.
    setLatencySamples (prepared && bufferChannels == 2 ? outputLimiter->getLatencySamples() : 0);
}

void QuorvelAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Runs before anything else so that voice count, bypass, slot types and mix changes apply to
    // this whole block.
    dispatchParameterValues();

    const auto numSamples = buffer.getNumSamples();

    // Output channels without an input carry whatever the host left in them.
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Before the first prepare there is no sample rate to work with: pass the audio through.
    if (! prepared)
        return;

    if (bypassed)
    {
        passBypassed (buffer);
        return;
    }

    // Without a play head or position, beatsPerSample stays 0 and every chunk gets position 0.
    double beatsPerSample = 0.0;
    double position = 0.0;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto info = hostPlayHead->getPosition())
        {
            // A tempo that is not finite and positive counts as absent.
            auto bpm = info->getBpm().orFallback (120.0);
            if (! (std::isfinite (bpm) && bpm > 0.0))
                bpm = 120.0;

            // At 120 bpm and 48 kHz this is 120 / 2880000 = 1/24000 beats per sample, so a
            // 512-sample block advances about 0.0213 beats.
            beatsPerSample = bpm / (sampleRate * 60.0);
            // The own clock keeps running even while the host reports a position, so it is current
            // whenever the host stops giving one.
            beatPosition += numSamples * beatsPerSample;
            if (! std::isfinite (beatPosition))
                beatPosition = 0.0;

            // The song start (0) and a pre-roll or count-in (below 0) are real positions; only
            // a missing or non-finite one leaves the own clock in charge.
            const auto ppq = info->getPpqPosition();
            position = (ppq.hasValue() && std::isfinite (*ppq)) ? *ppq : beatPosition;
        }
    }

    // The min keeps the conversion to int within range for a huge rate or chunk time.
    const auto chunkLength = (int) std::min (chunkLengthMs / 1000.0 * sampleRate, (double) std::numeric_limits<int>::max());
    // Channels past qvl::maxChannels (11) are left as they came in.
    const auto numChannels = std::min (buffer.getNumChannels(), qvl::maxChannels);
    auto& voices = engine.getVoiceBuffers();
    float monoValues[qvl::numMonoModulators] {};

    for (int chunkStart = 0; chunkStart < numSamples;)
    {
        // A chunk length of 0 or less makes the whole block one chunk.
        const auto chunkEnd = chunkLength <= 0 ? numSamples : std::min (numSamples, chunkStart + chunkLength);
        const auto length = chunkEnd - chunkStart;
        const auto chunkPosition = position;
        // Each chunk gets the beat at its own start. For example, at 1/24000 beats per sample a
        // second chunk starting at sample 240 sits 0.01 beats later.
        position += length * beatsPerSample;

        // Fills monoValues for this chunk. After the loop it holds the last chunk's values, which
        // are the ones published.
        qvl::updateModulatorsForChunk (macros, lfos, lfoControllers, length, chunkPosition, monoValues);

        for (size_t v = 0; v < vectorSpaces.size(); ++v)
        {
            // Each controller applies its transforms before its space updates, so update() sees
            // this chunk's modulator values.
            vectorSpaceControllers[v].updateTransforms (monoValues);
            vectorSpaces[v].update();
        }

        // Every space holds the same count, set together in setVoiceCount, so the first one stands
        // for all of them.
        const auto voiceCount = (int) vectorSpaces[0].voiceCount;
        for (int slot = 0; slot < qvl::numSlots; ++slot)
            engine.updateSlot (slot, vectorSpaces.data(), voiceCount);

        const auto mix = engine.getMix();

        // The working copy is filled straight from the channel: the engine's set only keeps
        // the voice count and the chunk length.
        voices.setLength (length);
        workingVoices.setNumVoices (voices.getNumVoices());

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch, chunkStart);
            workingVoices.fill (samples, length);

            // The slots form a chain in order 0, 1, 2, each one working on what the previous one
            // left in the voices.
            for (int slot = 0; slot < qvl::numSlots; ++slot)
                engine.processSlot (slot, ch, workingVoices);

            mixVoices (workingVoices, samples, length, mix);
        }

        chunkStart = chunkEnd;
    }

    // Only a two-channel buffer is limited, which matches the latency updateLatency reports.
    if (buffer.getNumChannels() == 2)
        outputLimiter->process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

    if (openEditorCount.load() > 0)
        publishValues (monoValues);
}

void QuorvelAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host that bypasses the processor itself gets the same pass-through as the parameter.
    for (auto ch = getTotalNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    // Before prepare the input passes unchanged and the extra outputs are silent.
    if (prepared)
        passBypassed (buffer);
}

void QuorvelAudioProcessor::passBypassed (juce::AudioBuffer<float>& buffer) noexcept
{
    // Delayed like the processed sound, so that bypassing keeps the host's compensation right.
    if (buffer.getNumChannels() == 2)
        outputLimiter->processBypassed (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void QuorvelAudioProcessor::publishValues (const float (&monoValues)[qvl::numMonoModulators])
{
    // Each value is a separate atomic store, so a reader can get values from two different blocks
    // mixed together.
    for (size_t k = 0; k < publishedMonoValues.size(); ++k)
        publishedMonoValues[k].store (monoValues[k]);

    for (size_t s = 0; s < vectorSpaces.size(); ++s)
    {
        for (size_t v = 0; v < (size_t) qvl::maxVoices; ++v)
        {
            // Space s writes x to row 2s and y to row 2s + 1, so space 1 fills rows 2 and 3.
            // Output is the position after modulation, and layout is the position it started from.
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
    // An index out of range leaves values untouched. Otherwise only row polyModulator is written.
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
