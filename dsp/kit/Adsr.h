#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace exl::dsp
{
// Attack, decay, sustain and release, each segment moving between two levels along a
// shaping curve, one value per sample. The owner sets the times and the sustain level,
// calls setSampleRate when playback is prepared, then trigger, release and getNextValue.
class Adsr
{
public:
    enum class Phase : int32_t
    {
        idle,
        running,
        done
    };

    enum PhaseIndex
    {
        attackPhase,
        decayPhase,
        sustainPhase,
        releasePhase
    };

    // Maps the elapsed fraction of a segment to its progress. A plain function pointer so
    // that nothing on the audio path can allocate.
    using Curve = float (*) (float);

    struct Segment
    {
        Curve curve = nullptr;
        float samplesPerMillisecond = 0.0f;
        float counter = 0.0f;
        float progress = 0.0f;
        float startValue = 0.0f;
        float endValue = 0.0f;
        float length = 0.0f;
        float value = 0.0f;

        void start (float from, float to, float timeMs) noexcept;
        float advance() noexcept;
    };

    void setAttackTime (float milliseconds) noexcept { attackTime = milliseconds; }
    void setDecayTime (float milliseconds) noexcept { decayTime = milliseconds; }
    void setSustainLevel (float level) noexcept { sustainLevel = level; }
    void setReleaseTime (float milliseconds) noexcept { releaseTime = milliseconds; }

    // Installs the curves and idles every moving phase (the sustain phase keeps its state).
    void setSampleRate (double sampleRate) noexcept;

    // Starts an attack from the level the release left, unless one has begun and not been
    // released.
    void trigger() noexcept;

    // Starts a release from the current level, unless nothing has been triggered.
    void release() noexcept;

    float getNextValue() noexcept;

    // Nothing triggered or running and the output at 0: release and getNextValue change
    // nothing, and getNextValue gives 0.
    bool isIdle() const noexcept
    {
        return phases[attackPhase] == Phase::idle && phases[decayPhase] != Phase::running && phases[sustainPhase] != Phase::running
            && phases[releasePhase] != Phase::running && output == 0.0f;
    }

    float getOutput() const noexcept { return output; }
    Phase getPhase (PhaseIndex index) const noexcept { return phases[(std::size_t) index]; }
    const Segment& getAttack() const noexcept { return attack; }
    const Segment& getDecay() const noexcept { return decay; }
    const Segment& getRelease() const noexcept { return releaseSegment; }

private:
    void setPhases (Phase a, Phase d, Phase s, Phase r) noexcept { phases = { a, d, s, r }; }

    Segment attack;
    Segment decay;
    float sustainLevel = 0.0f;
    Segment releaseSegment;
    float attackTime = 0.0f;
    float decayTime = 0.0f;
    float releaseTime = 0.0f;
    float output = 0.0f;
    std::array<Phase, 4> phases { Phase::idle, Phase::idle, Phase::idle, Phase::idle };
};
} // namespace exl::dsp
