#include "dsp/effects/DelayProcessor.h"
#include "dsp/kit/CpuClones.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/kit/SafeMath.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvl
{
namespace
{
// Far beyond 50 ms at any sample rate a host offers; keeps the size conversion defined.
constexpr float largestLineSamples = (float) (1 << 24);

// The feedback into the line and the mix out of it, for a tile whose reads are all in hand.
EXL_AVX2_CLONES void mixTile (float* tile, const float* reads, float* writes, int numSamples, float feedback, float mix) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = tile[i];
        const auto y = reads[i];
        writes[i] = feedback * y + x;
        tile[i] = x * (1.0f - mix) + y * mix;
    }
}
} // namespace

void DelayProcessor::VoiceBank::prepare (double sampleRate)
{
    const auto fs = (float) sampleRate;

    msPerSample = 1000.0f / fs;
    minDelaySamples = 1.0f;
    delayRangeSamples = 49.0f * (fs / 1000.0f);
    maxDelaySamples = (fs / 1000.0f) * 50.0f;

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
    voiceCount = std::clamp (voiceCount, 0, maxVoices);

    for (int v = 0; v < voiceCount; ++v)
    {
        auto& voice = voices[(size_t) v];
        voice.delayTime.setTarget (toDelaySamples (time.getVoiceValue (v)));
        voice.feedback = feedback.getVoiceValue (v);
        voice.mix = mix.getVoiceValue (v);
    }
}

VoiceBankWords DelayProcessor::getParameterWords()
{
    return { effectWords::delay, effectWords::delayTime, effectWords::delayFeedback, effectWords::delayMix };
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

    for (int v = 0; v < std::min (buffers.size(), maxVoices); ++v)
    {
        auto& voice = voices[v];
        auto* samples = buffers[v];
        const auto fb = voice.feedback;
        const auto m = voice.mix;

        // Tile by tile: the delays first, then, when every read of the tile looks back past
        // the tile's own writes, all reads at once, then the mix and the writes.
        constexpr int tileLength = 64;
        float delays[tileLength];
        float reads[tileLength];
        float writes[tileLength];
        const auto settled = voice.delayTime.getCurrent() == voice.delayTime.getTarget();

        for (int t0 = 0; t0 < numSamples; t0 += tileLength)
        {
            const auto n = std::min (tileLength, numSamples - t0);
            auto* tile = samples + t0;

            // A settled glide would return its value unchanged.
            if (settled)
                std::fill_n (delays, n, voice.delayTime.getCurrent());
            else
                voice.delayTime.fill (delays, n);

            // A ring shorter than the tile clamps delays below it; NaN fails the test too. A
            // glide moves one way (every step the same function of the value before), so its
            // first and last values bound the tile. (Failures are counted rather than and-ed so
            // that the loop below vectorises.)
            int failing = voice.delayLine.getSize() > n && delays[0] >= (float) n && delays[n - 1] >= (float) n ? 0 : 1;
            auto ahead = failing == 0;

            if (ahead)
            {
                if (settled)
                    voice.delayLine.readAheadAt (delays[0], reads, n);
                else
                    voice.delayLine.readAhead (delays, reads, n);
                for (int i = 0; i < n; ++i)
                    failing += std::abs (reads[i]) <= std::numeric_limits<float>::max() ? 0 : 1;
                ahead = failing == 0;
            }

            if (ahead)
            {
                mixTile (tile, reads, writes, n, fb, m);
                voice.delayLine.write (writes, n);
                continue;
            }

            for (int i = 0; i < n; ++i)
            {
                const auto x = tile[i];
                auto y = voice.delayLine.read (delays[i]);

                // A line that went non-finite would never recover through the feedback path.
                if (! std::isfinite (y))
                {
                    voice.delayLine.clear();
                    y = 0.0f;
                }

                voice.delayLine.write (fb * y + x);
                tile[i] = x * (1.0f - m) + y * m;
            }
        }

        // Later time changes glide over the duration of the block just processed.
        voice.delayTime.setRampTime ((float) numSamples * voices.getMsPerSample());
    }
}
} // namespace qvl
