/*
 * Runs a feedback delay with a dry/wet mix for each voice of a block, reading each voice's delay
 * time through a glide. VoiceBank::prepare sizes every voice's line and glide for the sample rate,
 * and process does nothing until that has happened. Parameters computes the modulated time,
 * feedback and mix from the three vector spaces. It then writes the same per-voice values into
 * every instance registered by setInstances, so setInstances must come before update. The glide's
 * ramp time is set after each block from that block's length, so the next change of time glides
 * over one block.
 */
#include "dsp/DelayProcessor.h"

#include "dsp/EffectWords.h"
#include "dsp/SafeMath.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>
#include <cmath>

namespace qvl
{
namespace
{
// Far beyond 50 ms at any sample rate a host offers; keeps the size conversion defined.
constexpr float largestLineSamples = (float) (1 << 24);
} // namespace

void DelayProcessor::VoiceBank::prepare (double sampleRate)
{
    const auto fs = (float) sampleRate;

    // At 48 kHz this gives about 0.0208 ms per sample, a delay range of 49 × 48 = 2352 samples
    // above the 1-sample minimum, and a maximum of 2400 samples.
    msPerSample = 1000.0f / fs;
    minDelaySamples = 1.0f;
    delayRangeSamples = 49.0f * (fs / 1000.0f);
    maxDelaySamples = (fs / 1000.0f) * 50.0f;

    // DelayLine::setSize rounds the count up to a power of two, so 2400 samples at 48 kHz gives a
    // 4096-sample line.
    const auto lineSamples = (int) clampSafe (maxDelaySamples, 0.0f, largestLineSamples);

    for (auto& voice : voices)
    {
        voice.delayLine.setSize (lineSamples);
        voice.delayTime.prepare (fs, 4.0f);
    }
}

void DelayProcessor::VoiceBank::setVoiceValues (const DspParameter& time,
                                                const DspParameter& feedback,
                                                const DspParameter& mix,
                                                int voiceCount) noexcept
{
    // Voices at or above the clamped count keep the time, feedback and mix they last received.
    voiceCount = std::clamp (voiceCount, 0, maxVoices);

    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[(size_t) v];
        voice.delayTime.setTarget (toDelaySamples (time.getVoiceValue (v)));
        voice.feedback = feedback.getVoiceValue (v);
        voice.mix = mix.getVoiceValue (v);
    }
}

DelayProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : time (directors, makeEffectParameterId (effectWords::delay, effectWords::delayTime, slot), 0.5f, ParameterTextFunctions::percent),
      feedback (directors, makeEffectParameterId (effectWords::delay, effectWords::delayFeedback, slot), 0.5f, ParameterTextFunctions::percent),
      mix (directors, makeEffectParameterId (effectWords::delay, effectWords::delayMix, slot), 0.5f, ParameterTextFunctions::percent)
{
}

void DelayProcessor::Parameters::setInstances (DelayProcessor* first, int count) noexcept
{
    instances = first;
    // A null first pointer or a negative count leaves no instances, so update computes the values
    // but writes them nowhere.
    instanceCount = first != nullptr ? std::max (count, 0) : 0;
}

void DelayProcessor::Parameters::update (const VectorSpaceProcessor spaces[3], int voiceCount) noexcept
{
    time.computeModulatedValues (spaces);
    feedback.computeModulatedValues (spaces);
    mix.computeModulatedValues (spaces);

    // Each instance receives identical per-voice values; only the instances' own lines and glides
    // differ.
    for (int k = 0; k < instanceCount; ++k)
        instances[k].getVoices().setVoiceValues (time, feedback, mix, voiceCount);
}

void DelayProcessor::prepare (double sampleRate)
{
    voices.prepare (sampleRate);
}

void DelayProcessor::process (VoiceBuffers& buffers)
{
    if (! voices.isPrepared())
        return;

    const auto numSamples = buffers.getLength();

    // Voices beyond maxVoices pass through unchanged.
    for (int v = 0; v < std::min (buffers.size(), maxVoices); ++v)
    {
        auto& voice = voices[v];
        auto* samples = buffers[v];
        const auto fb = voice.feedback;
        const auto m = voice.mix;

        // Taking the read as a function lets the fixed and the gliding case share this loop. Each
        // sample is read before the new one is written, so the delayed sample never includes the
        // current input.
        const auto run = [&] (auto&& nextRead) {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                auto y = nextRead();

                // A line that went non-finite would never recover through the feedback path.
                if (! std::isfinite (y))
                {
                    voice.delayLine.clear();
                    y = 0.0f;
                }

                // The line stores the input plus the delayed output scaled by feedback, so each
                // pass round the loop is scaled by fb again.
                voice.delayLine.write (fb * y + x);
                // A mix of 0 gives the dry input only, 1 the delayed signal only, and 0.5 gives
                // 0.5·x + 0.5·y.
                samples[i] = x * (1.0f - m) + y * m;
            }
        };

        // A settled glide returns the same delay every sample: split it once.
        if (voice.delayTime.getCurrent() == voice.delayTime.getTarget())
        {
            const auto position = voice.delayLine.positionFor (voice.delayTime.getCurrent());
            run ([&] { return voice.delayLine.read (position); });
        }
        else
        {
            run ([&] { return voice.delayLine.read (voice.delayTime.next()); });
        }

        // Later time changes glide over the duration of the block just processed.
        voice.delayTime.setRampTime ((float) numSamples * voices.getMsPerSample());
    }
}
} // namespace qvl
