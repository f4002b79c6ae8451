#pragma once

#include "dsp/modulation/Transform.h"
#include "dsp/modulation/VoicePoints.h"

namespace qvl
{
// The per-voice positions of one vector space, before (`layout`) and after (`output`)
// its four transforms.
struct VectorSpaceProcessor
{
    uint64_t voiceCount = 0;
    std::array<Transform, 4> transforms {};
    VoicePoints layout {};
    VoicePoints output {};

    // Runs the layout through the four transforms in order into `output`, then clamps the
    // points into the square -1..1 (a NaN coordinate becomes 0). Once per chunk.
    void update() noexcept;

private:
    // The last update's inputs and result: a space nothing moved since (most of them, most
    // blocks) takes its result again instead of transforming every point anew.
    struct LastUpdate
    {
        std::array<Transform, 4> transforms {};
        VoicePoints layout {};
        VoicePoints output {};
        bool made = false;
    };
    LastUpdate last;

    bool sameInputsAsLast() const noexcept;
};

// Applies one transform to all 16 points. Each point is read before it is written, so
// `from` and `to` may be the same set.
void transformPoints (const VoicePoints& from, const Transform& transform, VoicePoints& to) noexcept;
} // namespace qvl
