#pragma once

#include "dsp/modulation/ChoiceNames.h"

namespace qvl
{
enum class TransformType : int
{
    None,
    Translate,
    Scale,
    Rotate,
    Modulo,
    Cosine,
    Swirl,
    Warp
};

constexpr int numTransformTypes = 8;

extern const ChoiceName transformTypeNames[numTransformTypes];

// One step of a vector space's transform chain. x and y (-1..1) mean what `type` says:
// offsets, scale factors, half turns, wrap widths, wave amplitude and phase, ...
struct Transform
{
    bool enabled = true;
    int type = (int) TransformType::Translate;
    float x = 0.0f;
    float y = 0.0f;
};

struct TransformPoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Moves one point. A disabled transform, None and unknown types pass it through; nothing
// is clamped here (the chain's output is).
TransformPoint applyTransform (const Transform& transform, TransformPoint in) noexcept;

// The Rotate transform's arithmetic once its angle's cosine and sine are known.
inline TransformPoint rotatePoint (TransformPoint in, float cosine, float sine) noexcept
{
    return { in.x * cosine - in.y * sine, in.x * sine + in.y * cosine };
}

// Folds value into -width..width (width > 0); values already inside, and exactly +width,
// stay as they are.
float wrapSymmetric (float value, float width) noexcept;
} // namespace qvl
