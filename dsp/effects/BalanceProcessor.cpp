/*
 * Scales each voice's samples by a linear pan factor for this object's side and by that voice's
 * gain, divided by unityGain so that the stored value 0.8 leaves the level unchanged.
 * Parameters::writeVoices copies every voice's modulated Pan and Gain into the pan and gain arrays
 * of each object in use, turning Pan's 0..1 into -1..1; process then reads them per voice.
 */
#include "dsp/effects/BalanceProcessor.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>

namespace qvl
{
float BalanceProcessor::leftFactor (float p) noexcept
{
    // Left side: full level from the centre leftwards, fading linearly to silence at pan 1; e.g.
    // pan 0.5 gives 0.5.
    if (p <= 0.0f)
        return 1.0f;
    if (p <= 1.0f)
        return 1.0f - p;
    if (p > 1.0f)
        return 0.0f;
    return 0.0f; // NaN: silence rather than NaN samples
}

float BalanceProcessor::rightFactor (float p) noexcept
{
    if (p > 0.0f)
        return 1.0f;
    // Right side mirrors it: pan -0.5 gives 0.5, anything above centre gives 1.
    if (p >= -1.0f)
        return 1.0f + p;
    return 0.0f; // below -1, or NaN
}

float BalanceProcessor::panFactor (float p) const noexcept
{
    return channel == 0 ? leftFactor (p) : rightFactor (p);
}

void BalanceProcessor::processVoice (int voice, float* samples, int numSamples) const noexcept
{
    const auto factor = panFactor (pan[(size_t) voice]);
    // Gain 0.8 gives g = 1, and the default 0.4 gives 0.5.
    const auto g = gain[(size_t) voice] / unityGain;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = (samples[i] * factor) * g;
}

void BalanceProcessor::process (VoiceBuffers& buffers)
{
    // Voices beyond maxVoices pass through unchanged.
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    for (int v = 0; v < count; ++v)
        processVoice (v, buffers[v], length);
}

BalanceProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : EffectParameterSet (slot, effectWords::balance),
      pan (directors, idFor (effectWords::balancePan), 0.5f, ParameterTextFunctions::percentWithRange (-100.0f, 100.0f),
           ParameterTextFunctions::percentWithRangeFromText (-100.0f, 100.0f)),
      gain (directors, idFor (effectWords::balanceGain), unityGain, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText)
{
    setModulatedParameters ({ &pan, &gain });
}

void BalanceProcessor::Parameters::writeVoices (int voiceCount) noexcept
{
    forEachInstance ([this, voiceCount] (BalanceProcessor& instance)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            // The default value 0.5 gives pan 0 (centre), where both sides' factors are 1.
            instance.pan[(size_t) v] = 2.0f * pan.getVoiceValue (v) - 1.0f;
            instance.gain[(size_t) v] = gain.getVoiceValue (v);
        }
    });
}
} // namespace qvl
