#pragma once

#include "dsp/kit/StateVariableFilter.h"

#include <cstdint>
#include <vector>

namespace exl::dsp
{
// The same as processCascade on every sample of every voice: cascades[v] runs over
// samples[v]. When every cascade has the same length the voices run in lockstep (independent
// recurrences side by side instead of one long dependency chain), with the same arithmetic in
// the same order, so the results are identical.
void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept;

// What the lane kernels run on: up to 16 voices' sections side by side, one lane per voice.
namespace lanes
{
constexpr int maxLanes = 16;
constexpr int maxSections = 4;
constexpr int numCoefficients = 5;
using LaneFrame = double[maxLanes];

// One section's five glides on every lane: CoefficientRamp's value, step and target; the step
// the kernels add (-0 once a lane has landed, which leaves its value as it is); how many more
// steps add to `current` in the present run before the value lands on the target.
struct LaneGlides
{
    alignas (32) double current[numCoefficients][maxLanes];
    alignas (32) double step[numCoefficients][maxLanes];
    alignas (32) double target[numCoefficients][maxLanes];
    alignas (32) double accumulating[numCoefficients][maxLanes];
    alignas (32) double rampStep[numCoefficients][maxLanes];
};

// One section's coefficients once its glides have ended, with the terms of
// FilterStage::processSample that depend on them alone computed once.
struct SettledLanes
{
    alignas (32) double g[maxLanes];
    alignas (32) double twoG[maxLanes];
    alignas (32) double feedback[maxLanes];
    alignas (32) double denominator[maxLanes];
    alignas (32) double highPassMix[maxLanes];
    alignas (32) double bandPassMix[maxLanes];
    alignas (32) double lowPassMix[maxLanes];
};

struct LaneStates
{
    alignas (32) double s1[maxSections][maxLanes];
    alignas (32) double s2[maxSections][maxLanes];
};

// The sections of the voices in lanes. Plain arrays without initial values: an object that
// never holds voices never touches its pages. Lanes beyond the voices hold zero states and
// coefficients; with `shared` every section runs on the first section's glides and settled
// coefficients are copied to all.
struct LaneBank
{
    LaneStates states;
    // Each section's input and output of the last sample, as processSample leaves them.
    alignas (32) LaneFrame inputs[maxSections];
    alignas (32) LaneFrame outputs[maxSections];
    SettledLanes settled[maxSections];
    int countdowns[maxSections][numCoefficients][maxLanes];
    LaneGlides glides[maxSections];
};

// What a bank holds besides its arrays.
struct LaneLayout
{
    int numVoices = 0;
    int numSections = 0;
    bool shared = false;
    // Samples until every glide has landed.
    int glideSamples = 0;
};

// The bank's voices over numSamples samples of samples[v].
void runLanes (LaneBank& bank, LaneLayout& layout, float* const* samples, int numSamples) noexcept;
} // namespace lanes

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
