/*
 * Applies one of seven 2D point transforms, chosen by type and parameterised by x and y, to a
 * point; a disabled transform or None returns the point unchanged. wrapWithLength folds a value
 * into the band -width..width and serves Modulo, Swirl and wrapSymmetric.
 */
#include "dsp/modulation/Transform.h"

#include "dsp/kit/FastTrig.h"

#include <cmath>

namespace qvl
{
const ChoiceName transformTypeNames[numTransformTypes] = {
    { 0, "None", 4 },   { 1, "Translate", 9 }, { 2, "Scale", 5 }, { 3, "Rotate", 6 },
    { 4, "Modulo", 6 }, { 5, "Cosine", 6 },    { 6, "Swirl", 5 }, { 7, "Warp", 4 },
};

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float halfPi = 1.5707964f;

float wrapWithLength (float value, float width, float length) noexcept
{
    // Values below -width are folded by magnitude and the sign is restored; for example, with
    // width 1, 1.5 gives -0.5 and -1.5 gives 0.5.
    const auto negative = value < -width;
    const auto w = negative ? -value : value;

    // Exactly +width stays +width; fmod would otherwise return 0 and fold it to -width.
    if (w == width)
        return value;

    const auto r = std::fmod (w + width, length) - width;
    return negative ? -r : r;
}

// A width of exactly 0 collapses the axis instead of dividing by it.
float moduloAxis (float coordinate, float amount) noexcept
{
    // Amount -1..1 becomes half-width 0..1; for example, amount 0 gives 0.5, which wraps
    // coordinate 0.7 to -0.3.
    const auto h = (amount + 1.0f) * 0.5f;

    if (h == 0.0f)
        return 0.0f;

    // The absolute value keeps amounts below -1 from producing a negative width.
    const auto m = std::abs (h);
    return wrapWithLength (coordinate, m, m + m);
}
} // namespace

float wrapSymmetric (float value, float width) noexcept
{
    return wrapWithLength (value, width, width + width);
}

TransformPoint applyTransform (const Transform& transform, TransformPoint in) noexcept
{
    const auto px = in.x;
    const auto py = in.y;
    const auto a = transform.x;
    const auto b = transform.y;

    if (! transform.enabled)
        return in;

    switch (transform.type)
    {
        case (int) TransformType::Translate:
            return { px + a, py + b };

        case (int) TransformType::Scale:
            return { px * a, py * b };

        case (int) TransformType::Rotate:
        {
            // Amount -1..1 gives an angle of -pi..pi.
            const auto theta = a * pi;
            return rotatePoint (in, fastCos (theta), fastSin (theta));
        }

        case (int) TransformType::Modulo:
            return { moduloAxis (px, a), moduloAxis (py, b) };

        case (int) TransformType::Cosine:
        {
            // Spans -2pi..2pi inside the square; fastCos wraps it.
            const auto phi = (pi * b) + (px * pi);
            // Adds a cosine of x to y with height a, and b shifts its phase by b·pi.
            return { px, py + a * fastCos (phi) };
        }

        case (int) TransformType::Swirl:
        {
            const auto r = std::hypot (-px, -py);
            const auto phi = std::atan2 (px, -py) + (-halfPi);
            // The angle offset grows by 5a per unit of distance, so the twist increases away from
            // the origin; b = 1 offsets by -pi and b = -1 by pi, and the sum is then wrapped into
            // -pi..pi.
            const auto alpha = ((a * 5.0f) * r + ((1.0f - b) * twoPi * 0.5f + (-pi))) + phi;
            const auto wrapped = wrapWithLength (alpha, pi, twoPi);
            // The distance from the origin is kept; only the angle changes.
            return { r * fastCos (wrapped), r * fastSin (wrapped) };
        }

        case (int) TransformType::Warp:
        {
            const auto twoA = a + a;
            const auto twoB = b + b;
            // Both coordinates are sines, so the result lies in -1..1.
            return { std::sin ((py * twoB) * pi + px * twoA), std::sin ((twoA * px) * pi + twoB + py) };
        }

        default:
            // An unknown type returns the point unchanged.
            return in;
    }
}
} // namespace qvl
