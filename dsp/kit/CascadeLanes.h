#pragma once

#include "dsp/kit/FilterLanes.h"

#include <cstdint>
#include <vector>

namespace exl::dsp
{
// One design per voice side by side: the biquad, the coefficients computed from it and
// whether those are finite. `generation` counts the sets: a user that took this generation
// once holds every design in it.
struct LaneDesigns
{
    alignas (32) double biquad[6][lanes::maxLanes] {};
    alignas (32) double coefficients[lanes::numCoefficients][lanes::maxLanes] {};
    bool finite[lanes::maxLanes] {};
    uint64_t generation = 0;

    void set (int voice, const Biquad& b, const StateVariableCoefficients& c, bool isFinite) noexcept;
    Biquad biquadOf (int voice) const noexcept;
    StateVariableCoefficients coefficientsOf (int voice) const noexcept;
};

// Cascades whose sections all carry the same coefficients (an allpass) held in lanes across
// blocks: a block neither loads nor stores states and glides, and new designs are loaded
// straight into the lanes, once per voice. The voices' stages are stale while held; putBack
// brings them up to date, exactly as processCascades and the loads would have left them.
class CascadeLanes
{
public:
    // Whether cascades[0 .. numVoices) can be held: 1 to 16 voices, each with the same 1 to 4
    // sections, every section of a voice with the same biquad and glides as its first.
    static bool canHold (std::vector<FilterStage>* const* cascades, int numVoices) noexcept;

    // Takes the voices' sections in (canHold must be true).
    void takeIn (std::vector<FilterStage>* const* cascades, int numVoices) noexcept;
    // Writes states, biquads and glides back into the same voices' stages and lets go.
    void putBack (std::vector<FilterStage>* const* cascades) noexcept;

    bool isHolding() const noexcept { return layout.numVoices > 0; }
    // 0 when nothing is held.
    int getNumVoices() const noexcept { return layout.numVoices; }
    int getNumSections() const noexcept { return layout.numSections; }

    // For voices 0 .. numToLoad (at most those held) whose design is finite: what
    // FilterStage::applyCoefficients does on each section that does not hold its biquad.
    void load (const LaneDesigns& designs, int numToLoad) noexcept;

    // Whether both hold the same voices with the same biquads and glides, bit for bit: the
    // same load then leaves them the same again, so one can take the other's result.
    bool hasSameCoefficientsAs (const CascadeLanes& other) const noexcept;
    // Biquads and glides from `other` (holding the same layout); states stay.
    void takeCoefficientsFrom (const CascadeLanes& other) noexcept;

    // processCascades over the held voices' samples.
    void process (float* const* samples, int numSamples) noexcept;

private:
    lanes::LaneLayout layout;
    // Each voice's biquad, glide lengths and whether coefficients arrived, shared by its sections.
    bool hasCoefficients[lanes::maxLanes];
    alignas (32) double biquad[6][lanes::maxLanes];
    int rampLengths[lanes::numCoefficients][lanes::maxLanes];
    lanes::LaneBank bank;
};
} // namespace exl::dsp
