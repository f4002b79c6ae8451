/*
 * Keeps a cascade of filter sections and the design bound to it. setSampleRate, setOrder and
 * setType change the rate, the section count or the design, and each one clears the remembered
 * design so the next design() runs in full. design() skips a repeated request. Otherwise it starts
 * a band path or calls the bound design, which fills pending and hands it to commitDesign. process
 * runs each sample through the stages, then steps the band path by one sample.
 */
#include "dsp/kit/FilterCascade.h"

#include <algorithm>

namespace exl::dsp
{
CascadedIIRFilter::CascadedIIRFilter()
{
    // Band designs push two poles per section, so 128 entries cover maxSections sections.
    poles.reserve (128);
}

void CascadedIIRFilter::reset()
{
    for (auto& stage : stages)
        stage.clear();

    forgetLastDesign();
}

void CascadedIIRFilter::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The glide is floor(0.005 fs): 48000 Hz gives 240 samples.
    const auto length = rampLengthForSampleRate (sampleRate);

    for (auto& stage : stages)
        stage.setRampLength (length);

    forgetLastDesign();
}

void CascadedIIRFilter::reserveSections (int numSections)
{
    // Out-of-range counts are clamped, so 100 reserves room for 64 sections.
    numSections = std::clamp (numSections, 0, maxSections);
    stages.reserve ((size_t) numSections);
    pending.reserve ((size_t) numSections);
    poles.reserve ((size_t) std::max (128, 2 * numSections));
}

void CascadedIIRFilter::setOrder (int numSections)
{
    numSections = std::clamp (numSections, 0, maxSections);
    const auto oldSize = stages.size();

    stages.resize ((size_t) numSections);
    pending.resize ((size_t) numSections);
    poles.assign (2 * (size_t) numSections, {});

    const auto length = rampLengthForSampleRate (sampleRate);
    // Only the sections added here get the glide length; kept sections keep their own.
    for (auto i = oldSize; i < stages.size(); ++i)
        stages[i].setRampLength (length);

    forgetLastDesign();
}

void CascadedIIRFilter::setType (int newType)
{
    switch (newType)
    {
        case (int) FilterType::highPass: designFunction = &CascadedIIRFilter::highPass; break;
        case (int) FilterType::bandPass: designFunction = &CascadedIIRFilter::bandPass; break;
        case (int) FilterType::bandStop: designFunction = &CascadedIIRFilter::bandStop; break;
        default:
            // Unknown types are stored as low pass, so getType reports the design that is actually
            // bound.
            newType = (int) FilterType::lowPass;
            designFunction = &CascadedIIRFilter::lowPass;
            break;
    }

    type = newType;
    forgetLastDesign();
}

void CascadedIIRFilter::design (double frequency, double q)
{
    // Exact comparison. The setters clear lastDesignValid, so a new type, order or rate always
    // forces a redesign.
    if (lastDesignValid && frequency == lastFrequency && q == lastQ)
        return;

    // A path needs a previous centre. The first band design after a reset or setter is made
    // directly.
    if (isBandType() && lastDesignValid)
    {
        startBandPath (frequency, q);
    }
    else
    {
        path.active = false;
        (this->*designFunction) (frequency, q);
    }

    lastFrequency = frequency;
    lastQ = q;
    lastDesignValid = true;
}

void CascadedIIRFilter::forgetLastDesign() noexcept
{
    lastDesignValid = false;
    path.active = false;
}

bool CascadedIIRFilter::isBandType() const noexcept
{
    return type == (int) FilterType::bandPass || type == (int) FilterType::bandStop;
}

bool CascadedIIRFilter::commitDesign (int glideSteps) noexcept
{
    // Every section is checked before any is changed, so a design either lands whole or not
    // at all. Designs are per chunk and the cascades short: computing twice is cheap.
    StateVariableCoefficients coefficients;

    // An invalid section returns before any stage is touched, so every stage keeps its old
    // targets.
    for (const auto& biquad : pending)
        if (! allFinite (biquad) || ! coefficients.computeFrom (biquad))
            return false;

    for (size_t i = 0; i < stages.size(); ++i)
    {
        // The single coefficients object was overwritten during validation, so each section is
        // recomputed here.
        coefficients.computeFrom (pending[i]);
        if (glideSteps < 0)
            stages[i].applyCoefficients (pending[i], coefficients);
        else
            stages[i].applyCoefficients (pending[i], coefficients, glideSteps);
    }

    return true;
}

float CascadedIIRFilter::process (float x) noexcept
{
    const auto y = processCascade (stages, x);
    // Advancing after each sample makes a due design point take effect on exactly its sample.
    advance (1);
    return y;
}

void CascadedIIRFilter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = process (samples[i]);
}
} // namespace exl::dsp
