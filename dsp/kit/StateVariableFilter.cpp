/*
 * Turns biquad designs into state-variable coefficients and runs one section per sample. A
 * FilterStage refuses non-finite biquads, stores an accepted one, and gives its five derived
 * coefficients to CoefficientRamps as targets. The first load jumps straight to them and later
 * loads glide. processSample steps every ramp once, then runs the recurrence on input, leaving
 * output, s1 and s2. processCascade chains the stages, feeding each output into the next input.
 */
#include "dsp/kit/StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstring>
#include <limits>

namespace exl::dsp
{
bool allFinite (const Biquad& b) noexcept
{
    return std::isfinite (b.b0) && std::isfinite (b.b1) && std::isfinite (b.b2)
        && std::isfinite (b.a0) && std::isfinite (b.a1) && std::isfinite (b.a2);
}

bool CoefficientRamp::approximatelyEqual (double a, double b) noexcept
{
    // NaN equals nothing, so a NaN target always counts as new; infinities match only when they
    // have the same sign.
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    // The absolute bound catches differences near zero, where the relative bound shrinks to
    // nothing. For example, with a = 1 and b = 1 + 2^-52 the difference is epsilon x 1, so they
    // count as equal.
    return difference <= std::numeric_limits<double>::min()
        || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void CoefficientRamp::reset (int numSteps) noexcept
{
    // A negative length becomes 0, so later targets without a length of their own land at once.
    stepsToTarget = std::max (numSteps, 0);
    setCurrentAndTargetValue (target);
}

void CoefficientRamp::setCurrentAndTargetValue (double newValue) noexcept
{
    current = target = newValue;
    countdown = 0;
}

void CoefficientRamp::setTargetValue (double newValue) noexcept
{
    setTargetValue (newValue, stepsToTarget);
}

void CoefficientRamp::setTargetValue (double newValue, int numSteps) noexcept
{
    // Compared with the target, not the current value: a matching target leaves a running glide
    // and its countdown untouched.
    if (approximatelyEqual (newValue, target))
        return;

    if (numSteps <= 0)
    {
        setCurrentAndTargetValue (newValue);
        return;
    }

    target = newValue;
    countdown = numSteps;
    // The step is measured from wherever the value is now. For example, current 0.2, target 0.3
    // and 4 steps give a step of 0.025.
    step = (target - current) / (double) countdown;
}

double CoefficientRamp::getNextValue() noexcept
{
    if (countdown <= 0)
        return target;

    --countdown;
    // The last step writes the target itself, so rounding accumulated in current + step never
    // leaves the value short of it.
    current = countdown > 0 ? current + step : target;
    return current;
}

//==============================================================================
bool StateVariableCoefficients::computeFrom (const Biquad& q) noexcept
{
    using Complex = std::complex<double>;

    // Minus the denominators (1 + a1 + a2) and (1 - a1 + a2) that lowPassMix and highPassMix
    // divide by below.
    const auto x = -1.0 - q.a1 - q.a2;
    const auto y = q.a1 - 1.0 - q.a2;
    const auto numeratorR = q.a2 - 1.0;
    const auto numeratorB = -2.0 * (q.b0 - q.b2);

    // A stable section has both radicands negative, so both roots are imaginary and every
    // quotient below is of two imaginaries or of a real by a real: done in real arithmetic, it
    // gives the complex path's bits (its roots of -x + 0i are +0 + i sqrt(x), its product's
    // real part is 0 - pq, and its divisions only scale by powers of two) and skips its calls.
    // Within these bounds nothing it scales can overflow or lose a bit; the rest goes the
    // complex way.
    constexpr double small = 1.0e-100, large = 1.0e6;
    // The bounds keep p and s well inside the range where the square roots and the divisions stay
    // exact.
    if (x < -small && x > -large && y < -small && y > -large
        && std::abs (numeratorR) < large && std::abs (numeratorB) < large)
    {
        const auto p = std::sqrt (-x);
        const auto s = std::sqrt (-y);
        const auto product = 0.0 - p * s;

        g = p / s;
        r = numeratorR / product;
        bandPassMix = numeratorB / product;
    }
    else
    {
        // Zero or positive radicands and out-of-range values take this path; any non-finite result
        // is reported by the check at the end.
        const auto sA = std::sqrt (Complex (x, 0.0));
        const auto sB = std::sqrt (Complex (y, 0.0));
        const auto product = sA * sB;

        g = (sA / sB).real();
        r = (numeratorR / product).real();
        bandPassMix = (numeratorB / product).real();
    }

    // A zero denominator gives an infinity or a NaN here, and the finiteness check then refuses
    // the biquad.
    highPassMix = (q.b0 - q.b1 + q.b2) / (1.0 - q.a1 + q.a2);
    lowPassMix = (q.b0 + q.b1 + q.b2) / (1.0 + q.a1 + q.a2);

    return std::isfinite (g) && std::isfinite (r) && std::isfinite (highPassMix)
        && std::isfinite (bandPassMix) && std::isfinite (lowPassMix);
}

int rampLengthForSampleRate (double sampleRate) noexcept
{
    // For example, 48000 Hz gives 240 steps, and 44100 Hz gives 220.5, floored to 220.
    const auto steps = std::floor (0.005 * sampleRate);

    // Range-checked: NaN, negative and absurd rates give no glide rather than overflow.
    if (! (steps > 0.0))
        return 0;
    if (steps >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) steps;
}

bool FilterStage::setCoefficients (const Biquad& biquad) noexcept
{
    StateVariableCoefficients coefficients;

    // The biquad is checked first, so computeFrom never sees a NaN. On failure nothing is stored.
    if (! allFinite (biquad) || ! coefficients.computeFrom (biquad))
        return false;

    applyCoefficients (biquad, coefficients);
    return true;
}

void FilterStage::storeBiquad (const Biquad& biquad) noexcept
{
    b0 = biquad.b0;
    b1 = biquad.b1;
    b2 = biquad.b2;
    a0 = biquad.a0;
    a1 = biquad.a1;
    a2 = biquad.a2;
}

void FilterStage::applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& c) noexcept
{
    storeBiquad (biquad);

    // The first coefficients set current and target together, so no glide starts from the zeroed
    // ramps.
    if (! hasCoefficients)
    {
        g.setCurrentAndTargetValue (c.g);
        r.setCurrentAndTargetValue (c.r);
        highPassMix.setCurrentAndTargetValue (c.highPassMix);
        bandPassMix.setCurrentAndTargetValue (c.bandPassMix);
        lowPassMix.setCurrentAndTargetValue (c.lowPassMix);
        hasCoefficients = true;
        return;
    }

    g.setTargetValue (c.g);
    r.setTargetValue (c.r);
    highPassMix.setTargetValue (c.highPassMix);
    bandPassMix.setTargetValue (c.bandPassMix);
    lowPassMix.setTargetValue (c.lowPassMix);
}

void FilterStage::applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& c, int glideSteps) noexcept
{
    // The first load is delegated so that it jumps at once too, whatever glideSteps says.
    if (! hasCoefficients)
    {
        applyCoefficients (biquad, c);
        return;
    }

    storeBiquad (biquad);

    g.setTargetValue (c.g, glideSteps);
    r.setTargetValue (c.r, glideSteps);
    highPassMix.setTargetValue (c.highPassMix, glideSteps);
    bandPassMix.setTargetValue (c.bandPassMix, glideSteps);
    lowPassMix.setTargetValue (c.lowPassMix, glideSteps);
}

void FilterStage::setRampLength (int numSteps) noexcept
{
    g.reset (numSteps);
    r.reset (numSteps);
    highPassMix.reset (numSteps);
    bandPassMix.reset (numSteps);
    lowPassMix.reset (numSteps);
}

void FilterStage::processSample() noexcept
{
    const auto gv = g.getNextValue();
    const auto rv = r.getNextValue();
    const auto hpMix = highPassMix.getNextValue();
    const auto bpMix = bandPassMix.getNextValue();
    const auto lpMix = lowPassMix.getNextValue();

    const auto hp = (input - (2.0 * rv + gv) * s1 - s2) / (1.0 + 2.0 * rv * gv + gv * gv);
    const auto bp = gv * hp + s1;
    const auto lp = gv * bp + s2;
    // bp and lp read the old s1 and s2, so the states must be updated only after them.
    s1 = s1 + 2.0 * gv * hp;
    s2 = s2 + 2.0 * gv * bp;
    output = hpMix * hp + bpMix * bp + lpMix * lp;

    // Guard rail: a non-finite input or a blown-up state would otherwise stay forever.
    if (! (std::isfinite (output) && std::isfinite (s1) && std::isfinite (s2)))
    {
        s1 = 0.0;
        s2 = 0.0;
        output = 0.0;
    }
}

void FilterStage::takeCoefficientsFrom (const FilterStage& other) noexcept
{
    // The biquad and the five ramps form one unpadded block, as the header's static_asserts
    // require, so a single copy moves them all.
    constexpr auto start = offsetof (FilterStage, b0);
    std::memcpy (reinterpret_cast<unsigned char*> (this) + start, reinterpret_cast<const unsigned char*> (&other) + start,
                 offsetof (FilterStage, hasCoefficients) - start);
    hasCoefficients = other.hasCoefficients;
}

void FilterStage::clear() noexcept
{
    // The glides and hasCoefficients stay, so the next design glides from the old coefficients.
    input = s1 = s2 = output = 0.0;
    b0 = b1 = b2 = a0 = a1 = a2 = 0.0;
}

float processCascade (std::vector<FilterStage>& stages, float x) noexcept
{
    if (stages.empty())
        return x;

    // The whole cascade runs in double; the result is narrowed to float only once, at the end.
    auto signal = (double) x;

    for (auto& stage : stages)
    {
        stage.input = signal;
        stage.processSample();
        signal = stage.output;
    }

    return (float) signal;
}
} // namespace exl::dsp
