#pragma once

#include "dsp/VoicePoints.h"

namespace qvl
{
// One transform of a vector space's chain.
struct Transform
{
    bool enabled = true;
    int type = 1;
    float x = 0.0f;
    float y = 0.0f;
};

// The per-voice positions of one vector space, before (`layout`) and after (`output`)
// its four transforms.
struct VectorSpaceProcessor
{
    uint64_t voiceCount = 0;
    std::array<Transform, 4> transforms {};
    VoicePoints layout {};
    VoicePoints output {};

    // Moves the layout points through the enabled transforms into `output`.
    void update();
};
} // namespace qvl
