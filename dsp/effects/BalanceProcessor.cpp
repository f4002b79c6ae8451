#include "dsp/effects/BalanceProcessor.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>

namespace qvl
{
float BalanceProcessor::leftFactor (float p) noexcept
{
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
    const auto g = gain[(size_t) voice] / unityGain;

    for (int i = 0; i < numSamples; ++i)
        samples[i] = (samples[i] * factor) * g;
}

void BalanceProcessor::process (VoiceBuffers& buffers)
{
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    for (int v = 0; v < count; ++v)
        processVoice (v, buffers[v], length);
}

BalanceProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : pan (directors, makeEffectParameterId (effectWords::balance, effectWords::balancePan, slot), 0.5f, ParameterTextFunctions::percentWithRange (-100.0f, 100.0f),
           ParameterTextFunctions::percentWithRangeFromText (-100.0f, 100.0f)),
      gain (directors, makeEffectParameterId (effectWords::balance, effectWords::balanceGain, slot), unityGain, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText)
{
}

void BalanceProcessor::Parameters::setInstances (BalanceProcessor* first, int count) noexcept
{
    instances = first;
    instanceCount = first != nullptr ? (size_t) std::max (count, 0) : 0;
}

void BalanceProcessor::Parameters::update (const VectorSpaceProcessor* spaces) noexcept
{
    update (spaces, (int) std::min<uint64_t> (spaces[0].voiceCount, (uint64_t) maxVoices));
}

void BalanceProcessor::Parameters::update (const VectorSpaceProcessor* spaces, int numVoices) noexcept
{
    pan.computeModulatedValues (spaces);
    gain.computeModulatedValues (spaces);

    const auto voiceCount = (size_t) std::clamp (numVoices, 0, maxVoices);

    for (size_t k = 0; k < instanceCount; ++k)
    {
        for (size_t v = 0; v < voiceCount; ++v)
        {
            instances[k].pan[v] = 2.0f * pan.getVoiceValue ((int) v) - 1.0f;
            instances[k].gain[v] = gain.getVoiceValue ((int) v);
        }
    }
}
} // namespace qvl
