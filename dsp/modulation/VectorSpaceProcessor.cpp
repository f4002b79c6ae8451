#include "dsp/modulation/VectorSpaceProcessor.h"

#include <algorithm>
#include <cmath>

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

    for (size_t i = 0; i < (size_t) maxVoices; ++i)
    {
        const auto moved = applyTransform (transform, { from.x[i], from.y[i] });
        to.x[i] = moved.x;
        to.y[i] = moved.y;
    }
}

void VectorSpaceProcessor::update() noexcept
{
    transformPoints (layout, transforms[0], output);

    for (size_t k = 1; k < transforms.size(); ++k)
        transformPoints (output, transforms[k], output);

    const auto count = (size_t) std::min<uint64_t> (output.count, (uint64_t) maxVoices);

    for (size_t i = 0; i < count; ++i)
    {
        output.x[i] = clampCoordinate (output.x[i]);
        output.y[i] = clampCoordinate (output.y[i]);
    }
}
} // namespace qvl
