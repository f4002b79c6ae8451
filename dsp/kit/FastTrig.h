#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace qvl
{
// JUCE's rational sine and cosine are only accurate in -pi..pi; callers hand in angles
// that can reach +-2pi (the Cosine transform), so every call wraps first. Values already
// inside the range pass untouched, which keeps the in-range results bit-exact.
inline float wrapToPi (float angle) noexcept
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;

    if (angle >= -pi && angle <= pi)
        return angle;

    if (! std::isfinite (angle))
        return 0.0f;

    const auto wrapped = angle - twoPi * std::floor ((angle + pi) / twoPi);
    return wrapped > pi ? wrapped - twoPi : (wrapped < -pi ? wrapped + twoPi : wrapped);
}

inline float fastSin (float angle) noexcept
{
    return juce::dsp::FastMathApproximations::sin (wrapToPi (angle));
}

inline float fastCos (float angle) noexcept
{
    return juce::dsp::FastMathApproximations::cos (wrapToPi (angle));
}
} // namespace qvl
