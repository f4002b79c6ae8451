#pragma once

#include <cmath>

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

// On/off rule shared with the bool parameter's text: on above one half.
inline bool isSwitchOn (float value) noexcept
{
    return value > 0.5f;
}
} // namespace qvl
