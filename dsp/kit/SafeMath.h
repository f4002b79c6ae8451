#pragma once

#include <cmath>
#include <cstdint>

namespace qvl
{
// Clamp that maps NaN to the lower bound's side: a NaN fails both comparisons and gives lo.
inline float clampSafe (float value, float lo, float hi) noexcept
{
    return value > lo ? (value < hi ? value : hi) : lo;
}

// Rounds half away from zero and clamps into lo..hi; NaN gives lo. Every float-to-integer
// conversion of a parameter value goes through here.
inline int roundToIndex (float value, int lo, int hi) noexcept
{
    if (! (value > (float) lo))
        return lo;
    if (! (value < (float) hi))
        return hi;
    return (int) std::round (value);
}

// std::round for floats (halves away from zero), bit for bit, infinities, signed zeros and
// quiet NaNs included (a signalling NaN may stay signalling), written out so that a loop over
// samples compiles to a few vector instructions instead of a library call per sample.
inline float roundHalfAwayFromZero (float x) noexcept
{
    const auto magnitude = std::abs (x);
    // From 2^23 on every float is a whole number.
    const auto small = magnitude < 8388608.0f;
    // Below 2^23 the sum lands on the nearest whole number (ties to even: the rounding mode,
    // which nothing here changes) and the difference after it is exact, so only a tie rounded
    // down needs the one added. Additions only: a conversion to an integer here keeps the
    // compiler from vectorising the bit crush's loop.
    const auto nearest = (magnitude + 8388608.0f) - 8388608.0f;
    const auto rounded = nearest + (magnitude - nearest >= 0.5f ? 1.0f : 0.0f);
    return std::copysign (small ? rounded : magnitude, x);
}

// On/off rule shared with the bool parameter's text: on above one half.
inline bool isSwitchOn (float value) noexcept
{
    return value > 0.5f;
}
} // namespace qvl
