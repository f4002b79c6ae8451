/*
 * Produces an attack, decay, sustain and release envelope one sample per getNextValue call.
 * Attack, decay and release are each a Segment that maps counter / length through a curve into
 * progress, then interpolates from its start value to its end value. getNextValue advances the
 * running phase and moves on to the next phase once progress reaches 1. setSampleRate sets the
 * curves and the samples per millisecond; until it runs, a segment's progress never changes.
 */
#include "dsp/kit/Adsr.h"

#include "dsp/kit/SafeMath.h"

#include <cmath>

namespace exl::dsp
{
namespace
{
// Fast start, slow finish.
float attackCurve (float x)
{
    // Square root: at a quarter of the time the attack is already at half its level.
    return std::pow (x, 0.5f);
}

float squareCurve (float x)
{
    // Square: half the time gives only a quarter of the progress, so decay and release start
    // slowly.
    return x * x;
}
} // namespace

void Adsr::Segment::start (float from, float to, float timeMs) noexcept
{
    startValue = from;
    endValue = to;
    counter = 0.0f;
    progress = 0.0f;
    // Length is counted in samples: 10 ms at 48000 Hz gives 480.
    length = timeMs * samplesPerMillisecond;
    value = startValue;
}

float Adsr::Segment::advance() noexcept
{
    if (curve != nullptr)
    {
        // A length that is zero, negative or NaN finishes the segment at once; a NaN curve
        // value counts as no progress.
        const auto x = length > 0.0f ? counter / length : 1.0f;
        progress = qvl::clampSafe (curve (x), 0.0f, 1.0f);
    }

    // The counter goes up after the curve is read, so the first call returns the start value. With
    // a length of 4, x runs 0, 0.25, 0.5 and 0.75, and the fifth call reaches progress 1.
    counter += 1.0f;
    value = startValue + (endValue - startValue) * progress;
    return value;
}

void Adsr::setSampleRate (double sampleRate) noexcept
{
    const auto fs = (float) sampleRate;

    for (auto* segment : { &attack, &decay, &releaseSegment })
    {
        segment->samplesPerMillisecond = fs / 1000.0f;
        segment->counter = 0.0f;
        segment->progress = 0.0f;
    }

    setPhases (Phase::idle, Phase::idle, phases[sustainPhase], Phase::idle);

    attack.curve = attackCurve;
    decay.curve = squareCurve;
    releaseSegment.curve = squareCurve;
}

void Adsr::trigger() noexcept
{
    // A second trigger is ignored until a release sets the attack phase back to idle.
    if (phases[attackPhase] != Phase::idle)
        return;

    setPhases (Phase::running, Phase::idle, Phase::idle, Phase::idle);
    // Starting from the release's current value lets a retrigger during a release go on from the
    // level reached, without a jump.
    attack.start (releaseSegment.value, 1.0f, attackTime);
}

void Adsr::release() noexcept
{
    if (phases[attackPhase] == Phase::idle)
        return;

    // Once the attack has finished, the release starts from the decay's last value, which is the
    // sustain level when the envelope is sustaining.
    const auto from = attack.progress >= 1.0f ? decay.value : attack.value;
    setPhases (Phase::idle, Phase::idle, Phase::idle, Phase::running);
    releaseSegment.start (from, 0.0f, releaseTime);
}

float Adsr::getNextValue() noexcept
{
    if (phases[attackPhase] == Phase::running)
    {
        if (attack.progress >= 1.0f)
        {
            phases[attackPhase] = Phase::done;
            phases[decayPhase] = Phase::running;
            // The first decay sample is taken on the switching call, so no sample is lost between
            // the two phases.
            decay.start (1.0f, sustainLevel, decayTime);
            output = decay.advance();
        }
        else
        {
            output = attack.advance();
        }
    }
    else if (phases[decayPhase] == Phase::running)
    {
        if (decay.progress >= 1.0f)
        {
            phases[decayPhase] = Phase::done;
            phases[sustainPhase] = Phase::running;
            output = sustainLevel;
        }
        else
        {
            output = decay.advance();
        }
    }
    else if (phases[sustainPhase] == Phase::running)
    {
        output = sustainLevel;
    }
    else if (phases[releasePhase] == Phase::running)
    {
        if (releaseSegment.progress >= 1.0f)
        {
            phases[releasePhase] = Phase::done;
            // From here on the envelope outputs 0 until the next trigger.
            output = 0.0f;
        }
        else
        {
            output = releaseSegment.advance();
        }
    }
    else
    {
        output = 0.0f;
    }

    return output;
}
} // namespace exl::dsp
