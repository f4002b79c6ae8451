/*
 * Binds one vector space's shape parameter and its four transform controllers to a
 * VectorSpaceProcessor. The shape callback stores the chosen shape and calls layoutVoices, which
 * rewrites processor.layout from that shape and processor.voiceCount. updateTransforms copies each
 * transform's modulated X and Y into processor.transforms once per chunk. layoutVoicePoints holds
 * the geometry of every shape.
 */
#include "dsp/modulation/VectorSpaceController.h"

#include "dsp/kit/SafeMath.h"

#include <algorithm>
#include <cmath>

namespace qvl
{
// Listed in VectorSpaceShape order, so a choice index equals the enum value. The third number of
// each entry is its name's length in characters.
const ChoiceName vectorSpaceShapeNames[numVectorSpaceShapes] = {
    { 0, "Circle", 6 },   { 1, "Horizontal", 10 }, { 2, "Vertical", 8 }, { 3, "Identity", 8 },
    { 4, "Inverse", 7 }, { 5, "Curves", 6 },      { 6, "Pyramid", 7 },
};

ParameterId VectorSpaceController::makeShapeParameterId (int n)
{
    jassert (n >= 0 && n <= 9);
    return { "Shape", "VectorSpace" + juce::String (n), {} };
}

// IDs count transforms from 1 while the processor counts from 0, so controller k drives
// transforms[k] under Transform<k+1>.
VectorSpaceController::VectorSpaceController (ParameterDirectors directors, int n, VectorSpaceProcessor& processorToDrive)
    : processor (processorToDrive),
      transformControllers { TransformController { directors, TransformController::makeParameterIds (n, 1), processorToDrive.transforms[0] },
                             TransformController { directors, TransformController::makeParameterIds (n, 2), processorToDrive.transforms[1] },
                             TransformController { directors, TransformController::makeParameterIds (n, 3), processorToDrive.transforms[2] },
                             TransformController { directors, TransformController::makeParameterIds (n, 4), processorToDrive.transforms[3] } }
{
    auto& shapeSpec = directors.visible.addChoice (makeShapeParameterId (n).toIdentifier(), choiceTextsOf (vectorSpaceShapeNames), 0);
    shapeSpec.valueCallback = [this] (float value) {
        shape = roundToIndex (value, 0, numVectorSpaceShapes - 1);
        layoutVoices();
    };
}

void VectorSpaceController::layoutVoices() noexcept
{
    layoutVoicePoints (shape, processor.voiceCount, processor.layout);
}

void VectorSpaceController::updateTransforms (const float (&monoValues)[numMonoModulators]) noexcept
{
    // Only X and Y are written here; enabled and type are written by their own callbacks.
    for (size_t t = 0; t < transformControllers.size(); ++t)
    {
        processor.transforms[t].x = transformControllers[t].x.getModulatedValue (monoValues);
        processor.transforms[t].y = transformControllers[t].y.getModulatedValue (monoValues);
    }
}

void layoutVoicePoints (int shape, uint64_t voiceCount, VoicePoints& points) noexcept
{
    // No more than maxVoices points are written, whatever points.count holds.
    const auto count = (size_t) std::min<uint64_t> (points.count, (uint64_t) maxVoices);

    // No division by N - 1 = 0: a single voice (or none yet) sits at the origin.
    if (voiceCount <= 1)
    {
        // This runs before the shape check, so an unknown shape with one voice or none still
        // zeroes the points.
        std::fill_n (points.x.begin(), count, 0.0f);
        std::fill_n (points.y.begin(), count, 0.0f);
        return;
    }

    if (shape < 0 || shape >= numVectorSpaceShapes)
        return;

    const auto n = (float) voiceCount;

    // Positions accumulate by repeated float addition rather than i * step, so voices past
    // the count keep going around the circle or along the line.
    if (shape == (int) VectorSpaceShape::Circle)
    {
        // The step is 2π / n, and x = sin, y = cos puts voice 0 at (0, 1). For n = 4 the points
        // are (0, 1), (1, 0), (0, -1), (-1, 0), and voice 5 lands near the top again.
        const auto step = 6.2831855f / n;
        auto angle = 0.0f;

        for (size_t i = 0; i < count; ++i, angle += step)
        {
            points.x[i] = std::sin (angle);
            points.y[i] = std::cos (angle);
        }

        return;
    }

    // This spaces n voices across -1..1. For n = 3, d = 1 gives t = -1, 0, 1, and a fourth point
    // gets t = 2.
    const auto d = 2.0f / (n - 1.0f);
    auto t = -1.0f;

    for (size_t i = 0; i < count; ++i, t += d)
    {
        auto x = 0.0f;
        auto y = 0.0f;

        switch (shape)
        {
            case (int) VectorSpaceShape::Horizontal: x = t; break;
            case (int) VectorSpaceShape::Vertical: y = t; break;
            case (int) VectorSpaceShape::Identity: x = t; y = t; break;
            case (int) VectorSpaceShape::Inverse: x = t; y = -t; break;
            // x = t·|t| keeps the sign but bunches points near 0. The sine's argument reduces to
            // t·π/2, so y runs from -1 to 1. At t = 0.5, x = 0.25 and y ≈ 0.71.
            case (int) VectorSpaceShape::Curves:
                x = t * std::abs (t);
                y = std::sin (((t + 1.0f) * 3.1415927f) * 0.5f + (-1.5707964f));
                break;
            case (int) VectorSpaceShape::Pyramid:
                // Even-indexed voices go on the vertical axis and odd ones on the horizontal, each
                // at its own t.
                if (i % 2 == 0)
                    y = t;
                else
                    x = t;
                break;
            default: break;
        }

        points.x[i] = x;
        points.y[i] = y;
    }
}
} // namespace qvl
