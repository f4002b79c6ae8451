#include "dsp/effects/FilterProcessor.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/kit/SafeMath.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>

namespace qvl
{
int filterTypeForValue (float value) noexcept
{
    return roundToIndex (value, (int) FilterTypeId::LowPass, (int) FilterTypeId::BandStop);
}

int filterSectionsForValue (float value) noexcept
{
    return roundToIndex (value, 0, FilterProcessor::maxSections - 1) + 1;
}

FilterProcessor::FilterProcessor()
{
    for (auto& voice : voices)
        voice = std::make_unique<VoiceFilter> (maxSections);
}

FilterProcessor::~FilterProcessor()
{
    for (auto v = voices.size(); v > 0; --v)
        voices[v - 1].reset();
}

void FilterProcessor::prepare (double sampleRate)
{
    for (auto& voice : voices)
        voice->getFilter().setSampleRate (sampleRate);
}

void FilterProcessor::process (VoiceBuffers& buffers)
{
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    std::vector<exl::dsp::FilterStage>* cascades[maxVoices];
    float* samples[maxVoices];

    for (int v = 0; v < count; ++v)
        cascades[v] = &voices[(size_t) v]->getFilter().getStages();

    // Band filters moving their centre need a design point every few samples: the voices run
    // up to the nearest one, then each filter makes the points that are due.
    for (int start = 0; start < length;)
    {
        auto n = length - start;
        for (int v = 0; v < count; ++v)
            n = std::min (n, voices[(size_t) v]->getFilter().samplesToNextDesignPoint());

        for (int v = 0; v < count; ++v)
            samples[v] = buffers[v] + start;

        exl::dsp::processCascades (cascades, samples, count, n);

        for (int v = 0; v < count; ++v)
            voices[(size_t) v]->getFilter().advance (n);

        start += n;
    }
}

void FilterProcessor::designVoice (int voice, float normalisedCutoff) noexcept
{
    voices[(size_t) voice]->getFilter().design ((double) cutoffToFrequency (normalisedCutoff), designQ);
}

FilterProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : type (makeEffectParameterId (effectWords::filter, effectWords::filterType, slot)),
      order (makeEffectParameterId (effectWords::filter, effectWords::filterOrder, slot)),
      cutoff (directors, makeEffectParameterId (effectWords::filter, effectWords::filterCutoff, slot), 1.0f, ParameterTextFunctions::frequency)
{
    auto& typeSpec = directors.visible.addChoice (type.toIdentifier(), makeChoiceTexts ({ "LowPass", "HighPass", "BandPass", "BandStop" }), 0);
    typeSpec.name = type.base;
    typeSpec.valueCallback = [this] (float value) { setType (value); };

    auto& orderSpec = directors.visible.addChoice (order.toIdentifier(), { "12 dB/octave", "24 dB/octave" }, 0);
    orderSpec.name = order.base;
    orderSpec.valueCallback = [this] (float value) { setOrder (value); };
}

void FilterProcessor::Parameters::setType (float value) noexcept
{
    typeIndex = filterTypeForValue (value);

    for (size_t k = 0; k < instanceCount; ++k)
        for (int v = 0; v < maxVoices; ++v)
            instances[k].getFilter (v).setType (typeIndex);
}

void FilterProcessor::Parameters::setOrder (float value) noexcept
{
    sections = filterSectionsForValue (value);

    // Within the two sections reserved at construction: no allocation.
    for (size_t k = 0; k < instanceCount; ++k)
        for (int v = 0; v < maxVoices; ++v)
            instances[k].getFilter (v).setOrder (sections);
}

void FilterProcessor::Parameters::setInstances (FilterProcessor* first, int count) noexcept
{
    instances = first;
    instanceCount = first != nullptr ? (size_t) std::max (count, 0) : 0;

    for (size_t k = 0; k < instanceCount; ++k)
    {
        for (int v = 0; v < maxVoices; ++v)
        {
            auto& filter = instances[k].getFilter (v);
            filter.setType (typeIndex);
            filter.setOrder (sections);
        }
    }
}

void FilterProcessor::Parameters::update (const VectorSpaceProcessor* spaces) noexcept
{
    update (spaces, (int) std::min<uint64_t> (spaces[0].voiceCount, (uint64_t) maxVoices));
}

void FilterProcessor::Parameters::update (const VectorSpaceProcessor* spaces, int voiceCount) noexcept
{
    cutoff.computeModulatedValues (spaces);

    voiceCount = std::clamp (voiceCount, 0, maxVoices);

    for (size_t k = 0; k < instanceCount; ++k)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            auto& filter = instances[k].getFilter (v);

            if (filter.getType() != typeIndex)
                filter.setType (typeIndex);
            if (filter.getOrder() != sections)
                filter.setOrder (sections);

            instances[k].designVoice (v, cutoff.getVoiceValue (v));
        }
    }
}
} // namespace qvl
