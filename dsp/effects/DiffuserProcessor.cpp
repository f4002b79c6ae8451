#include "dsp/effects/DiffuserProcessor.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/effects/HadamardMatrix.h"
#include "parameters/ParameterTextFunctions.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace qvl
{
VoiceBankWords DiffuserProcessor::getParameterWords()
{
    return { effectWords::diffuser, effectWords::diffuserDelayTime, effectWords::diffuserFeedback, effectWords::diffuserMix };
}

void DiffuserProcessor::prepare (double sampleRate)
{
    voices.prepare (sampleRate);
}

void DiffuserProcessor::process (VoiceBuffers& buffers)
{
    const auto numVoices = std::min (buffers.size(), maxVoices);
    const auto numSamples = buffers.getLength();

    if (numVoices <= 0 || numSamples <= 0 || ! voices.isPrepared())
        return;

    const auto order = (uint64_t) juce::nextPowerOfTwo (numVoices);
    const auto found = hadamardMatrices.find (order);

    if (found == hadamardMatrices.end())
        return;

    // The scale uses the full order even when only the top-left block is summed.
    const auto& h = found->second.values;
    const auto s = 1.0f / std::sqrt ((float) order);

    // Stored column by column: the feedback sums below run over all voices at once, each voice
    // still adding its terms in column order.
    float columns[maxVoices][maxVoices];

    for (int v = 0; v < numVoices; ++v)
        for (int j = 0; j < numVoices; ++j)
            columns[j][v] = h[v][j] * s;

    // Tile by tile: every voice's delays first, then, when every read of the tile looks back
    // past the tile's own writes, each line's reads at once; then sample by sample the
    // feedback mix and the writes.
    constexpr int tileLength = 32;
    float delays[maxVoices][tileLength];
    float reads[maxVoices][tileLength];
    float delayed[maxVoices];
    float sums[maxVoices];

    for (int t0 = 0; t0 < numSamples; t0 += tileLength)
    {
        const auto n = std::min (tileLength, numSamples - t0);
        auto ahead = true;

        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = voices[v];
            // A settled glide would return its value unchanged.
            const auto settled = voice.delayTime.getCurrent() == voice.delayTime.getTarget();
            // A ring shorter than the tile clamps delays below it; NaN fails the test too.
            ahead = ahead & (voice.delayLine.getSize() > n);

            if (settled)
                std::fill_n (delays[v], n, voice.delayTime.getCurrent());
            else
                voice.delayTime.fill (delays[v], n);

            for (int i = 0; i < n; ++i)
                ahead = ahead & (delays[v][i] >= (float) n);
        }

        if (ahead)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                voices[v].delayLine.readAhead (delays[v], reads[v], n);
                for (int i = 0; i < n; ++i)
                    ahead = ahead && std::isfinite (reads[v][i]);
            }
        }

        for (int i = 0; i < n; ++i)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                if (ahead)
                {
                    delayed[v] = reads[v][i];
                    continue;
                }

                auto& voice = voices[v];
                delayed[v] = voice.delayLine.read (delays[v][i]);

                // A line that went non-finite would never recover, and would spread to every voice.
                if (! std::isfinite (delayed[v]))
                {
                    voice.delayLine.clear();
                    delayed[v] = 0.0f;
                }
            }

            const auto sample = t0 + i;

            for (int v = 0; v < numVoices; ++v)
                sums[v] = buffers[v][sample];

            for (int j = 0; j < numVoices; ++j)
            {
                const auto d = delayed[j];
                const auto* column = columns[j];
                for (int v = 0; v < numVoices; ++v)
                    sums[v] += column[v] * d;
            }

            for (int v = 0; v < numVoices; ++v)
            {
                auto& voice = voices[v];
                const auto x = buffers[v][sample];
                voice.delayLine.write (sums[v] * voice.feedback + x);
                buffers[v][sample] = (1.0f - voice.mix) * x + voice.mix * delayed[v];
            }
        }
    }
}
} // namespace qvl
