#include "dsp/modulation/VectorSpaceProcessor.h"

#include "dsp/kit/FastTrig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvl
{
namespace
{
// Sanitises what leaves the vector space: a NaN coordinate would otherwise sit in the
// output until the layout changes.
float clampCoordinate (float value) noexcept
{
    if (value > 1.0f)
        return 1.0f;
    if (value < -1.0f)
        return -1.0f;
    return std::isnan (value) ? 0.0f : value;
}
} // namespace

void transformPoints (const VoicePoints& from, const Transform& transform, VoicePoints& to) noexcept
{
    // Most transforms of a preset are off: they pass every point as it is, checked once
    // rather than per point, every block.
    if (! transform.enabled || transform.type <= (int) TransformType::None || transform.type >= numTransformTypes)
    {
        if (&from != &to)
        {
            to.x = from.x;
            to.y = from.y;
        }
        return;
    }

    const auto movePoints = [&from, &to] (auto&& move) {
        for (size_t i = 0; i < (size_t) maxVoices; ++i)
        {
            const auto moved = move (TransformPoint { from.x[i], from.y[i] });
            to.x[i] = moved.x;
            to.y[i] = moved.y;
        }
    };
    const auto a = transform.x;
    const auto b = transform.y;

    // The simple types in line rather than a call per point, and a rotation's cosine and sine
    // once rather than per point: the arithmetic of applyTransform, in the same order.
    switch (transform.type)
    {
        case (int) TransformType::Translate:
            movePoints ([a, b] (TransformPoint p) { return TransformPoint { p.x + a, p.y + b }; });
            return;
        case (int) TransformType::Scale:
            movePoints ([a, b] (TransformPoint p) { return TransformPoint { p.x * a, p.y * b }; });
            return;
        case (int) TransformType::Rotate:
        {
            const auto theta = a * 3.1415927f;
            const auto cosine = fastCos (theta);
            const auto sine = fastSin (theta);
            movePoints ([cosine, sine] (TransformPoint p) { return rotatePoint (p, cosine, sine); });
            return;
        }
        default:
            movePoints ([&transform] (TransformPoint p) { return applyTransform (transform, p); });
            return;
    }
}

bool VectorSpaceProcessor::sameInputsAsLast() const noexcept
{
    if (! last.made || output.count != last.output.count)
        return false;

    for (size_t k = 0; k < transforms.size(); ++k)
    {
        const auto& a = transforms[k];
        const auto& b = last.transforms[k];
        if (a.enabled != b.enabled || a.type != b.type || std::memcmp (&a.x, &b.x, sizeof (float)) != 0
            || std::memcmp (&a.y, &b.y, sizeof (float)) != 0)
            return false;
    }

    return std::memcmp (layout.x.data(), last.layout.x.data(), sizeof (layout.x)) == 0
        && std::memcmp (layout.y.data(), last.layout.y.data(), sizeof (layout.y)) == 0;
}

void VectorSpaceProcessor::update() noexcept
{
    // The result depends on the layout, the transforms and the count alone.
    if (sameInputsAsLast())
    {
        output.x = last.output.x;
        output.y = last.output.y;
        return;
    }

    transformPoints (layout, transforms[0], output);

    for (size_t k = 1; k < transforms.size(); ++k)
        transformPoints (output, transforms[k], output);

    const auto count = (size_t) std::min<uint64_t> (output.count, (uint64_t) maxVoices);

    for (size_t i = 0; i < count; ++i)
    {
        output.x[i] = clampCoordinate (output.x[i]);
        output.y[i] = clampCoordinate (output.y[i]);
    }

    last.transforms = transforms;
    last.layout = layout;
    last.output = output;
    last.made = true;
}
} // namespace qvl
