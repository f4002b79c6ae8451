/*
 * Runs one filter per voice for the filter effect and keeps those filters in step with the slot's
 * parameters. The constructor makes all 16 voice filters, and prepare gives each of them the
 * sample rate. The Type and Order callbacks store their choice and push it onto every voice filter
 * of every object in use. The per-chunk writeVoices syncs those choices and redesigns each active
 * voice from its modulated cutoff. process then runs all voices' cascades together, in runs that
 * stop at the nearest design point of any filter.
 */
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
    // Index 0 gives one section and index 1 gives two, so the result is 1 or 2 and never more than
    // the sections reserved per filter.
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
    // Limited to maxVoices because the two stack arrays below hold that many entries; buffers
    // beyond the sixteenth are left untouched.
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    // Fixed stack arrays keep the block from allocating.
    std::vector<exl::dsp::FilterStage>* cascades[maxVoices];
    float* samples[maxVoices];

    for (int v = 0; v < count; ++v)
        cascades[v] = &voices[(size_t) v]->getFilter().getStages();

    // Band filters moving their centre need a design point every few samples: the voices run
    // up to the nearest one, then each filter makes the points that are due.
    for (int start = 0; start < length;)
    {
        // n starts as the samples left and shrinks to the nearest design point: with 64 samples
        // and filters due in 10 and 30, the first run is 10 samples, the second 20 and the third
        // 34.
        auto n = length - start;
        for (int v = 0; v < count; ++v)
            n = std::min (n, voices[(size_t) v]->getFilter().samplesToNextDesignPoint());

        for (int v = 0; v < count; ++v)
            samples[v] = buffers[v] + start;

        // One call filters n samples of every voice, each cascade on its own buffer offset by
        // start.
        exl::dsp::processCascades (cascades, samples, count, n);

        for (int v = 0; v < count; ++v)
            voices[(size_t) v]->getFilter().advance (n);

        start += n;
    }
}

void FilterProcessor::designVoice (int voice, float normalisedCutoff) noexcept
{
    // The cutoff is widened to double for the design, with the same q for every voice.
    voices[(size_t) voice]->getFilter().design ((double) cutoffToFrequency (normalisedCutoff), designQ);
}

FilterProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : EffectParameterSet (slot, effectWords::filter),
      cutoff (directors, idFor (effectWords::filterCutoff), 1.0f, ParameterTextFunctions::frequency, ParameterTextFunctions::frequencyFromText),
      type (declareChoice (directors, effectWords::filterType, makeChoiceTexts ({ "LowPass", "HighPass", "BandPass", "BandStop" }),
                           [this] (float value)
                           {
                               // Stored so that objects linked later take the same type through
                               // applySettings and writeVoices.
                               typeIndex = filterTypeForValue (value);
                               // All 16 voices, not only the active ones, so a voice that starts
                               // sounding later already has the type.
                               forEachVoiceFilter ([this] (auto& filter) { filter.setType (typeIndex); });
                           })),
      order (declareChoice (directors, effectWords::filterOrder, { "12 dB/octave", "24 dB/octave" }, [this] (float value)
                            {
                                sections = filterSectionsForValue (value);
                                // Within the two sections reserved at construction: no allocation.
                                forEachVoiceFilter ([this] (auto& filter) { filter.setOrder (sections); });
                            }))
{
    // Only the cutoff is continuous; Type and Order reach the set through their callbacks instead.
    setModulatedParameters ({ &cutoff });
}

void FilterProcessor::Parameters::applySettings() noexcept
{
    // Runs from setInstances, so newly linked objects take the stored choices at once.
    forEachVoiceFilter ([this] (auto& filter)
    {
        filter.setType (typeIndex);
        filter.setOrder (sections);
    });
}

void FilterProcessor::Parameters::writeVoices (int voiceCount) noexcept
{
    forEachInstance ([this, voiceCount] (FilterProcessor& instance)
    {
        for (int v = 0; v < voiceCount; ++v)
        {
            auto& filter = instance.getFilter (v);

            // The comparisons keep the setters from being called each chunk when nothing changed.
            if (filter.getType() != typeIndex)
                filter.setType (typeIndex);
            if (filter.getOrder() != sections)
                filter.setOrder (sections);

            // Every active voice is redesigned every chunk from its own per-voice cutoff.
            instance.designVoice (v, cutoff.getVoiceValue (v));
        }
    });
}
} // namespace qvl
