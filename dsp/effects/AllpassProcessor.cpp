/*
 * Runs a cutoff-controlled cascade of filter stages for each voice. AllpassFilter holds the stages
 * of one voice and designs a biquad whose six values read the same backwards. AllpassProcessor
 * keeps one filter per voice and, once prepared, a CascadeLanes object that takes in the voices'
 * stage vectors so they are processed together. The lanes must give the stages back before the
 * stages are changed, so prepare, getFilter and setStageCount first call putBackLanes and clear
 * the `loaded` cache. Parameters designs once per voice, caching each design by cutoff value and
 * rate, and then loads the result into every registered instance.
 */
#include "dsp/effects/AllpassProcessor.h"

#include "dsp/effects/EffectWords.h"
#include "dsp/kit/SafeMath.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace exl::dsp
{
// This must run before setStageCount grows the cascade, so that the growth stays within the
// reserved capacity.
void AllpassFilter::reserveStages()
{
    stages.reserve ((size_t) maxStages);
}

// The new rate changes the ramp length of every existing stage; stages added later get it from the
// rate or by copying the front stage.
void AllpassFilter::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    const auto length = rampLengthForSampleRate (sampleRate);

    for (auto& stage : stages)
        stage.setRampLength (length);
}

void AllpassFilter::setStageCount (int numStages) noexcept
{
    numStages = std::clamp (numStages, 0, maxStages);

    // Stages are removed from the back, which keeps the front stage that any new stage copies.
    while ((int) stages.size() > numStages)
        stages.pop_back();

    // Within the reserved capacity: no allocation.
    while ((int) stages.size() < numStages)
    {
        FilterStage stage;

        if (stages.empty())
        {
            stage.setRampLength (rampLengthForSampleRate (sampleRate));
        }
        else
        {
            // Same coefficients and glide as the first stage, state from silence.
            stage = stages.front();
            // Only the filter state is reset, so the new stage does not start with the first
            // stage's signal history.
            stage.input = stage.s1 = stage.s2 = stage.output = 0.0;
        }

        stages.push_back (stage);
    }
}

// If computeFrom fails, false is returned and every stage keeps its current coefficients.
bool AllpassFilter::setCoefficients (const Biquad& biquad) noexcept
{
    StateVariableCoefficients coefficients;

    if (! coefficients.computeFrom (biquad))
        return false;

    Load load;
    setCoefficients (biquad, coefficients, load);
    return true;
}

// Load remembers the last coefficient change, as a before and after copy of a stage. A stage that
// held the same coefficients as `before` copies `after` instead of recomputing. With four stages
// sharing old coefficients, the first applies the biquad and the other three copy its result.
void AllpassFilter::setCoefficients (const Biquad& biquad, const StateVariableCoefficients& coefficients, Load& load) noexcept
{
    for (auto& stage : stages)
    {
        if (stage.holds (biquad))
            continue;

        if (load.made && load.after.holds (biquad) && stage.hasSameCoefficientsAs (load.before))
        {
            stage.takeCoefficientsFrom (load.after);
            continue;
        }

        load.before = stage;
        stage.applyCoefficients (biquad, coefficients);
        load.after = stage;
        load.made = true;
    }
}

// The frequency is prewarped through tan(w / sampleRate). All six values are divided by a0, so the
// two middle entries become 1; the list is the same read forwards or backwards.
Biquad AllpassFilter::design (double frequency, double sampleRate) noexcept
{
    constexpr double pi = 3.141592653589793;

    const auto w = limitDesignFrequency (frequency, sampleRate) * pi;
    const auto k = std::tan (w / sampleRate);
    const auto a = k / q;
    const auto k2 = k * k;
    const auto c1 = (1.0 - a) + k2;
    const auto c2 = k2 + k2 - 2.0;
    const auto a0 = (a + 1.0) + k2;

    // With a0 equal to zero the values are returned unscaled instead of dividing by zero.
    if (a0 != 0.0)
    {
        const auto scale = 1.0 / a0;
        return { c1 * scale, c2 * scale, a0 * scale, a0 * scale, c2 * scale, c1 * scale };
    }

    return { c1, c2, a0, a0, c2, c1 };
}

float AllpassFilter::process (float x) noexcept
{
    return processCascade (stages, x);
}

void AllpassFilter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = process (samples[i]);
}
} // namespace exl::dsp

namespace qvl
{
int allpassStageCountForValue (float value) noexcept
{
    // Adding 1 to the index makes the smallest result one stage.
    return roundToIndex (value, 0, exl::dsp::AllpassFilter::maxStages - 1) + 1;
}

void AllpassProcessor::prepare (double newSampleRate)
{
    // The lanes give their stages back first, so the reservation and the new rate below act on the
    // voices' own vectors.
    putBackLanes();

    // Only objects that come into use hold stages and lanes: a host's instance holds the
    // objects of every channel it could have. Default-initialised lanes leave the pages they
    // never use untouched.
    for (auto& filter : voices)
        filter.reserveStages();
    // The lanes are allocated on the first prepare only; later prepares reuse them.
    if (lanes == nullptr)
        lanes.reset (new exl::dsp::CascadeLanes);

    // Clearing the cache makes the next loadDesigns load even if its arguments have not changed.
    loaded = {};
    sampleRate = newSampleRate;

    for (auto& filter : voices)
        filter.setSampleRate (sampleRate);
}

exl::dsp::AllpassFilter& AllpassProcessor::getFilter (int voice) noexcept
{
    // The caller may change the returned filter, so the lanes give back its stages and the next
    // load is forced.
    putBackLanes();
    loaded = {};
    return voices[(size_t) voice];
}

void AllpassProcessor::setStageCount (int numStages) noexcept
{
    putBackLanes();
    loaded = {};

    for (auto& filter : voices)
        filter.setStageCount (numStages);
}

// Only the first numVoices entries of `cascades` are written.
void AllpassProcessor::pointAtStages (std::vector<exl::dsp::FilterStage>** cascades, int numVoices) noexcept
{
    for (int v = 0; v < numVoices; ++v)
        cascades[v] = &voices[(size_t) v].getStages();
}

void AllpassProcessor::putBackLanes() noexcept
{
    // This does nothing when there are no lanes or the lanes hold no stages.
    if (lanes == nullptr || ! lanes->isHolding())
        return;

    std::vector<exl::dsp::FilterStage>* cascades[maxVoices];
    pointAtStages (cascades, lanes->getNumVoices());
    lanes->putBack (cascades);
}

bool AllpassProcessor::holdsLanesAlike (const AllpassProcessor& other) const noexcept
{
    return lanes != nullptr && other.lanes != nullptr && lanes->hasSameCoefficientsAs (*other.lanes);
}

void AllpassProcessor::loadDesigns (const exl::dsp::LaneDesigns& designs, int numVoices, int numStages, const AllpassProcessor* alike) noexcept
{
    // The load is skipped for the same designs object and generation, the same stage count and no
    // more voices than last time. Going from 8 voices down to 6, for example, loads nothing.
    if (loaded.designs == &designs && loaded.generation == designs.generation && numVoices <= loaded.numVoices
        && numStages == loaded.numStages)
        return;

    loaded = { &designs, designs.generation, numVoices, numStages };

    // A new stage count needs the voices' own cascades resized below, so the lanes give them back
    // first.
    if (lanes != nullptr && lanes->isHolding() && lanes->getNumSections() != numStages)
        putBackLanes();

    // Voices held in the lanes get coefficients through the lanes, and the rest are loaded filter
    // by filter. With lanes of 4 voices and 6 requested, the lanes load 4 and voices 4 and 5 load
    // singly.
    const auto held = lanes != nullptr ? std::min (lanes->getNumVoices(), numVoices) : 0;
    // Copying from `alike` needs lanes of exactly the same shape; otherwise the lanes compute
    // their own load.
    const auto copies = held > 0 && alike != nullptr && alike->lanes != nullptr && alike->lanes->getNumVoices() == lanes->getNumVoices()
                     && alike->lanes->getNumSections() == lanes->getNumSections();

    if (copies)
        lanes->takeCoefficientsFrom (*alike->lanes);
    else if (held > 0)
        lanes->load (designs, held);

    for (int v = held; v < numVoices; ++v)
    {
        auto& filter = voices[(size_t) v];

        if (filter.getNumStages() != numStages)
            filter.setStageCount (numStages);

        // A design whose coefficients are not finite is refused: the stages keep their targets.
        if (designs.finite[v])
        {
            exl::dsp::AllpassFilter::Load load;
            filter.setCoefficients (designs.biquadOf (v), designs.coefficientsOf (v), load);
        }
    }
}

void AllpassProcessor::process (VoiceBuffers& buffers)
{
    const auto count = std::min (buffers.size(), maxVoices);
    const auto length = buffers.getLength();

    if (count <= 0)
        return;

    float* samples[maxVoices];
    for (int v = 0; v < count; ++v)
        samples[v] = buffers[v];

    // With the same voice count the lanes process every voice at once.
    if (lanes != nullptr && lanes->getNumVoices() == count)
    {
        lanes->process (samples, length);
        return;
    }

    // Another voice count: the lanes are laid out anew.
    putBackLanes();

    std::vector<exl::dsp::FilterStage>* cascades[maxVoices];
    pointAtStages (cascades, count);

    // An object never prepared runs without lanes of its own.
    if (lanes != nullptr && exl::dsp::CascadeLanes::canHold (cascades, count))
    {
        lanes->takeIn (cascades, count);
        lanes->process (samples, length);
        return;
    }

    // When no lanes exist or they cannot hold these cascades, each voice's cascade is processed
    // directly.
    exl::dsp::processCascades (cascades, samples, count, length);
}

AllpassProcessor::Parameters::Parameters (int slot, ParameterDirectors directors)
    : EffectParameterSet (slot, effectWords::allpass),
      orderId (declareChoice (directors, effectWords::allpassOrder, { "1 Stage", "2 Stage", "3 Stage", "4 Stage" },
                              [this] (float value)
                              {
                                  // Every change of choice resizes the cascades of every
                                  // registered instance at once.
                                  stageCount = allpassStageCountForValue (value);
                                  applySettings();
                              })),
      cutoff (directors, idFor (effectWords::allpassCutoff), 1.0f, ParameterTextFunctions::frequency, ParameterTextFunctions::frequencyFromText)
{
    setModulatedParameters ({ &cutoff });
}

void AllpassProcessor::Parameters::applySettings() noexcept
{
    forEachInstance ([this] (AllpassProcessor& instance) { instance.setStageCount (stageCount); });
}

void AllpassProcessor::Parameters::writeVoices (int voiceCount) noexcept
{
    // No instances or no voices means there is nothing to design or load.
    if (instanceCount == 0 || voiceCount == 0)
        return;

    // The channels' objects usually hold the same glides: those alike the first before its load
    // take its result. Checked before the first loads; a check that fails costs a load.
    constexpr size_t maxAlike = 16;
    bool alike[maxAlike] {};
    // The check runs before any loads, because instance 0's load changes its lanes. Only the first
    // 16 instances can be marked alike; any later ones always load for themselves.
    for (size_t k = 1; k < std::min (instanceCount, maxAlike); ++k)
        alike[k] = instances[k].getSampleRate() == instances[0].getSampleRate() && instances[k].holdsLanesAlike (instances[0]);

    for (size_t k = 0; k < instanceCount; ++k)
    {
        auto& instance = instances[k];
        // Every channel's object runs at the same rate: one design per voice serves them all.
        const auto rate = instance.getSampleRate();

        for (int v = 0; v < voiceCount; ++v)
        {
            const auto value = cutoff.getVoiceValue (v);
            auto& design = designs[(size_t) v];

            // The check compares bit patterns, so a NaN value matches itself and +0 and −0 count
            // as different. When instances share a rate, every instance after the first skips all
            // designs.
            if (design.made && std::memcmp (&design.value, &value, sizeof (value)) == 0
                && std::memcmp (&design.sampleRate, &rate, sizeof (rate)) == 0)
                continue;

            design.value = value;
            design.sampleRate = rate;
            design.made = true;

            const auto biquad = exl::dsp::AllpassFilter::design ((double) cutoffToFrequency (value), rate);
            exl::dsp::StateVariableCoefficients coefficients;
            const auto finite = coefficients.computeFrom (biquad);
            laneDesigns.set (v, biquad, coefficients, finite);
        }

        // An instance that is alike is handed instance 0, which has already loaded, so it can copy
        // its lane coefficients.
        instance.loadDesigns (laneDesigns, voiceCount, stageCount, k < maxAlike && alike[k] ? &instances[0] : nullptr);
    }
}
} // namespace qvl
