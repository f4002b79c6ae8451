#pragma once

#include "dsp/modulation/TransformController.h"
#include "dsp/modulation/VectorSpaceProcessor.h"

namespace qvl
{
enum class VectorSpaceShape : int
{
    Circle,
    Horizontal,
    Vertical,
    Identity,
    Inverse,
    Curves,
    Pyramid
};

constexpr int numVectorSpaces = 3;
constexpr int numVectorSpaceShapes = 7;
constexpr int numTransformsPerSpace = 4;

extern const ChoiceName vectorSpaceShapeNames[numVectorSpaceShapes];

// The parameters of one vector space (its shape and four transforms), bound to the
// VectorSpaceProcessor they drive. Value callbacks capture this object's address:
// construct it in place and never move it.
class VectorSpaceController
{
public:
    // {"Shape", "VectorSpace" + the single digit n, no source}.
    static ParameterId makeShapeParameterId (int n);

    VectorSpaceController (ParameterDirectors directors, int n, VectorSpaceProcessor& processor);

    // Rewrites the processor's layout for the current shape and its voiceCount. Called by
    // the shape callback and, after voiceCount changed, by the voice-count callback.
    void layoutVoices() noexcept;

    // Writes the modulated X and Y of each transform for this chunk's mono source values.
    void updateTransforms (const float (&monoValues)[numMonoModulators]) noexcept;

    VectorSpaceProcessor& processor;
    int shape = (int) VectorSpaceShape::Circle;
    std::array<TransformController, numTransformsPerSpace> transformControllers;
};

// Lays out points for a shape and voice count: the circle from the top going around, every
// other shape along t = -1 .. 1 with voices past the count continuing beyond 1. One voice
// or none sits at the origin; an unknown shape leaves the points as they are.
void layoutVoicePoints (int shape, uint64_t voiceCount, VoicePoints& points) noexcept;
} // namespace qvl
