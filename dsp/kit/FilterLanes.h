#pragma once

#include "dsp/kit/StateVariableFilter.h"

// The lane engine: up to 16 voices' sections side by side, one lane per voice, run as
// FilterStage::processSample runs them, sample for sample the same results. The rules its
// callers rely on (landed lanes, the guard, what is recorded) are stated in FilterLanes.cpp.
namespace exl::dsp::lanes
{
constexpr int maxLanes = 16;
constexpr int maxSections = 4;
constexpr int numCoefficients = 5;
using LaneFrame = double[maxLanes];

// The five glides in FilterStage's order.
enum
{
    gIndex,
    rIndex,
    highPassIndex,
    bandPassIndex,
    lowPassIndex
};

// One section's five glides on every lane: CoefficientRamp's value, step and target; the step
// the kernels add; how many more steps add to `current` in the present run before the value
// lands on the target.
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
// never holds voices never touches its pages. With `shared` every section runs on the first
// section's glides and settled coefficients are copied to all.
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

// Voices rounded up to a lane count with kernels of its own.
constexpr int laneCountFor (int numVoices) noexcept
{
    return numVoices <= 2 ? 2 : numVoices <= 4 ? 4 : numVoices <= 8 ? 8 : numVoices <= 12 ? 12 : 16;
}

// Lanes layout.numVoices .. lanes of every section: silent, zero states and coefficients,
// never landing anywhere.
void clearUnusedLanes (LaneBank& bank, const LaneLayout& layout, int lanes) noexcept;

// What a bank is filled from and emptied into: a stage's glide of coefficient c.
inline CoefficientRamp& rampOf (FilterStage& stage, int c) noexcept
{
    CoefficientRamp* ramps[] = { &stage.g, &stage.r, &stage.highPassMix, &stage.bandPassMix, &stage.lowPassMix };
    return *ramps[c];
}

inline const CoefficientRamp& rampOf (const FilterStage& stage, int c) noexcept
{
    const CoefficientRamp* ramps[] = { &stage.g, &stage.r, &stage.highPassMix, &stage.bandPassMix, &stage.lowPassMix };
    return *ramps[c];
}

// The settled coefficients of lanes from..to of section k from its glides' targets.
inline void settleTargets (LaneBank& bank, int k, int from, int to) noexcept
{
    const auto& glide = bank.glides[k];
    auto& settled = bank.settled[k];

    for (int v = from; v < to; ++v)
    {
        const auto gv = glide.target[gIndex][v];
        const auto rv = glide.target[rIndex][v];
        settled.g[v] = gv;
        settled.twoG[v] = 2.0 * gv;
        settled.feedback[v] = 2.0 * rv + gv;
        settled.denominator[v] = 1.0 + 2.0 * rv * gv + gv * gv;
        settled.highPassMix[v] = glide.target[highPassIndex][v];
        settled.bandPassMix[v] = glide.target[bandPassIndex][v];
        settled.lowPassMix[v] = glide.target[lowPassIndex][v];
    }
}

// Shared glides: every section's settled coefficients are the first one's.
inline void shareSettled (LaneBank& bank, const LaneLayout& layout) noexcept
{
    if (layout.shared)
        for (int k = 1; k < layout.numSections; ++k)
            bank.settled[k] = bank.settled[0];
}
} // namespace exl::dsp::lanes
