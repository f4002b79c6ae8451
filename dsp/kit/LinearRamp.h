#pragma once

#include <limits>

namespace exl::dsp
{
// A value that glides to its target at a constant rate, fixed whenever the target or the
// ramp time changes: a retarget mid-glide restarts the full ramp time from where it is.
class LinearRamp
{
public:
    void prepare (float newSampleRate, float newRampTimeMs) noexcept;
    void setTarget (float newTarget) noexcept;
    void setRampTime (float newRampTimeMs) noexcept;

    // Advances one sample and returns the value. Inline: it runs once per sample and voice.
    float next() noexcept
    {
        // The end tests are negated so that a NaN step or a NaN value lands on the target
        // instead of sticking.
        if (target > current)
        {
            current += step;
            if (! (current < target))
                current = target;
        }
        else if (current > target)
        {
            current -= step;
            if (! (target < current))
                current = target;
        }
        else if (! (current == target))
        {
            current = target;
        }

        return current;
    }

    // The next numSamples values, as as many calls of next() would give them. The direction
    // taken at the start holds for the whole run: a glide never passes its target, and once on
    // it the step below lands it there again (steps are never negative; a NaN step lands too).
    void fill (float* out, int numSamples) noexcept
    {
        auto c = current;
        const auto t = target;
        const auto s = step;

        // Each value needs the one before: unrolled, so that the loop's own counting and
        // branching do not cost more than the glide.
        if (t > c)
        {
#pragma GCC unroll 4
            for (int i = 0; i < numSamples; ++i)
            {
                c += s;
                c = c < t ? c : t;
                out[i] = c;
            }
        }
        else if (c > t)
        {
#pragma GCC unroll 4
            for (int i = 0; i < numSamples; ++i)
            {
                c -= s;
                c = t < c ? c : t;
                out[i] = c;
            }
        }
        else
        {
            if (! (c == t))
                c = t;
            for (int i = 0; i < numSamples; ++i)
                out[i] = c;
        }

        current = c;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    float getRampTime() const noexcept { return rampTimeMs; }

private:
    void updateStep() noexcept;

    float sampleRate = 0.0f;
    float current = 0.0f;
    float target = 0.0f;
    float step = std::numeric_limits<float>::quiet_NaN();
    float rampTimeMs = 0.0f;
};
} // namespace exl::dsp
