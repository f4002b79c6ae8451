#include "dsp/kit/LinearRamp.h"

#include <cmath>

namespace exl::dsp
{
void LinearRamp::prepare (float newSampleRate, float newRampTimeMs) noexcept
{
    sampleRate = newSampleRate;
    rampTimeMs = newRampTimeMs;
    updateStep();
}

void LinearRamp::setTarget (float newTarget) noexcept
{
    // Written as a negated equality so that a NaN on either side counts as a change.
    if (! (newTarget == target))
    {
        target = newTarget;
        updateStep();
    }
}

void LinearRamp::setRampTime (float newRampTimeMs) noexcept
{
    rampTimeMs = newRampTimeMs;
    updateStep();
}

void LinearRamp::updateStep() noexcept
{
    // A zero ramp time gives an infinite step: the next sample reaches the target.
    step = std::abs (target - current) / (0.001f * sampleRate * rampTimeMs);
}
} // namespace exl::dsp
