#include "dsp/kit/FilterLanes.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace exl::dsp
{
namespace
{
// Voices side by side in lanes. On x86-64 Linux a second copy of the lane loops is built for
// AVX2 and chosen when the library loads: the same operations (no fused multiply-add), on
// four lanes at a time instead of two.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(EXL_NO_CPU_CLONES)
    #define EXL_LANE_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define EXL_LANE_CLONES
#endif

#if defined(__GNUC__)
    #define EXL_INLINE_BODY inline __attribute__ ((always_inline))
#else
    #define EXL_INLINE_BODY inline
#endif

// A lane loop kept as a loop, so that the vectoriser turns it into whole vectors instead of
// the compiler first unrolling it into scalar code (and branches for the selects).
#if defined(__GNUC__) && ! defined(__clang__)
    #define EXL_LANE_LOOP _Pragma ("GCC unroll 1") _Pragma ("GCC ivdep")
#else
    #define EXL_LANE_LOOP
#endif

constexpr int maxLanes = 16;
constexpr int maxLockstepSections = 4;
constexpr int numCoefficients = 5;
using LaneFrame = double[maxLanes];

enum
{
    gIndex,
    rIndex,
    highPassIndex,
    bandPassIndex,
    lowPassIndex
};

// One section's five glides on every lane, as CoefficientRamp keeps them, and how many more
// steps add to `current` in the present run before the value lands on the target.
struct LaneGlides
{
    alignas (32) double current[numCoefficients][maxLanes];
    alignas (32) double step[numCoefficients][maxLanes];
    alignas (32) double target[numCoefficients][maxLanes];
    alignas (32) double accumulating[numCoefficients][maxLanes];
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
    alignas (32) double s1[maxLockstepSections][maxLanes];
    alignas (32) double s2[maxLockstepSections][maxLanes];
};

// FilterStage::processSample on L lanes, term for term. Unguarded, a non-finite value is left
// in place instead of clearing the section; see LockstepCascades for why that can be undone.
template <int L, bool guarded>
EXL_INLINE_BODY void runSectionLanes (double* __restrict frame, double* __restrict state1, double* __restrict state2,
                                      const double* __restrict g, const double* __restrict twoG, const double* __restrict feedback,
                                      const double* __restrict denominator, const double* __restrict hpMix,
                                      const double* __restrict bpMix, const double* __restrict lpMix) noexcept
{
    EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
    {
        const auto hp = (frame[v] - feedback[v] * state1[v] - state2[v]) / denominator[v];
        const auto bp = g[v] * hp + state1[v];
        const auto lp = g[v] * bp + state2[v];
        const auto next1 = state1[v] + twoG[v] * hp;
        const auto next2 = state2[v] + twoG[v] * bp;
        const auto out = hpMix[v] * hp + bpMix[v] * bp + lpMix[v] * lp;

        if constexpr (guarded)
        {
            // x - x is 0 for every finite x and NaN otherwise: one sum tests all three at once.
            const auto probe = (out - out) + (next1 - next1) + (next2 - next2);
            const auto finite = probe == 0.0;
            state1[v] = finite ? next1 : 0.0;
            state2[v] = finite ? next2 : 0.0;
            frame[v] = finite ? out : 0.0;
        }
        else
        {
            state1[v] = next1;
            state2[v] = next2;
            frame[v] = out;
        }
    }
}

// Whether every section's states and the samples from..to of the last section's output are
// finite on all L lanes.
template <int L>
EXL_INLINE_BODY bool lanesFinite (const LaneFrame* x, int from, int to, const LaneStates& states, int numSections) noexcept
{
    alignas (32) double probe[(size_t) L] = {};

    for (int k = 0; k < numSections; ++k)
    {
        EXL_LANE_LOOP
        for (int v = 0; v < L; ++v)
            probe[v] += (states.s1[k][v] - states.s1[k][v]) + (states.s2[k][v] - states.s2[k][v]);
    }

    for (int i = from; i < to; ++i)
    {
        EXL_LANE_LOOP
        for (int v = 0; v < L; ++v)
            probe[v] += x[i][v] - x[i][v];
    }

    auto finite = true;
    for (int v = 0; v < L; ++v)
        finite = finite && probe[v] == 0.0;
    return finite;
}

// Samples from..to of a run that began at runStart, every section in turn on each sample, with
// the glides stepped in the same loop: CoefficientRamp::getNextValue per lane (the value keeps
// adding its step, the same additions in the same order, and is used while the lane is
// accumulating, then the target). With `shared` every section runs on the first one's glides.
// With `record`, each section's input and output of the last sample are kept. With
// `everyLaneAccumulating` the samples lie before any lane's glide lands, so no lane is checked.
template <int L, bool record, bool guarded, bool everyLaneAccumulating = false>
EXL_INLINE_BODY void glideLanesBody (LaneFrame* x, int runStart, int from, int to, int numSections, bool shared,
                                     LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    for (int i = from; i < to; ++i)
    {
        const auto position = (double) (i - runStart);
        double* __restrict frame = x[i];
        constexpr auto lanes = (size_t) L;
        alignas (32) double g[lanes], twoG[lanes], feedback[lanes], denominator[lanes], hpMix[lanes], bpMix[lanes], lpMix[lanes];

        for (int k = 0; k < numSections; ++k)
        {
            if (k == 0 || ! shared)
            {
                auto& glide = glides[k];
                alignas (32) double r[lanes];
                double* const values[numCoefficients] = { g, r, hpMix, bpMix, lpMix };

                for (int c = 0; c < numCoefficients; ++c)
                {
                    double* __restrict current = glide.current[c];
                    const double* __restrict step = glide.step[c];
                    const double* __restrict target = glide.target[c];
                    const double* __restrict accumulating = glide.accumulating[c];
                    double* __restrict value = values[c];

                    EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
                    {
                        const auto next = current[v] + step[v];
                        current[v] = next;
                        if constexpr (everyLaneAccumulating)
                            value[v] = next;
                        else
                            value[v] = position < accumulating[v] ? next : target[v];
                    }
                }

                EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
                {
                    const auto gv = g[v];
                    const auto rv = r[v];
                    twoG[v] = 2.0 * gv;
                    feedback[v] = 2.0 * rv + gv;
                    denominator[v] = 1.0 + 2.0 * rv * gv + gv * gv;
                }
            }

            if (record)
                std::copy_n (frame, L, inputs[k]);

            runSectionLanes<L, guarded> (frame, states.s1[k], states.s2[k], g, twoG, feedback, denominator, hpMix, bpMix, lpMix);

            if (record)
                std::copy_n (frame, L, outputs[k]);
        }
    }
}

// The first `accumulatingRun` samples of the run go without the check per lane whether its glide
// has landed: none has.
template <int L, bool guarded>
EXL_INLINE_BODY void glideLanes (LaneFrame* x, int start, int end, int accumulatingRun, int numSections, bool shared,
                                 LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    const auto unrecorded = inputs == nullptr ? end : end - 1;
    const auto split = std::clamp (start + accumulatingRun, start, unrecorded);

    glideLanesBody<L, false, guarded, true> (x, start, start, split, numSections, shared, glides, states, inputs, outputs);
    glideLanesBody<L, false, guarded> (x, start, split, unrecorded, numSections, shared, glides, states, inputs, outputs);

    if (inputs != nullptr)
        glideLanesBody<L, true, guarded> (x, start, end - 1, end, numSections, shared, glides, states, inputs, outputs);
}

// One section over samples start..end with settled coefficients.
template <int L, bool guarded>
EXL_INLINE_BODY void settleLanes (LaneFrame* x, int start, int end, double* state1, double* state2, const SettledLanes& c) noexcept
{
    for (int i = start; i < end; ++i)
        runSectionLanes<L, guarded> (x[i], state1, state2, c.g, c.twoG, c.feedback, c.denominator, c.highPassMix, c.bandPassMix,
                                     c.lowPassMix);
}

// Every section over samples start..end with settled coefficients, unguarded. With `inputs`,
// each section's input and output of the last sample are kept.
template <int L>
EXL_INLINE_BODY void settleAllLanes (LaneFrame* x, int start, int end, int numSections, LaneStates& states,
                                     const SettledLanes* settled, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    for (int k = 0; k < numSections; ++k)
    {
        if (inputs != nullptr)
            std::copy_n (x[end - 1], L, inputs[k]);

        settleLanes<L, false> (x, start, end, states.s1[k], states.s2[k], settled[k]);

        if (inputs != nullptr)
            std::copy_n (x[end - 1], L, outputs[k]);
    }
}

using GlideKernel = void (*) (LaneFrame*, int, int, int, int, bool, LaneGlides*, LaneStates&, LaneFrame*, LaneFrame*) noexcept;
using SettledKernel = void (*) (LaneFrame*, int, int, double*, double*, const SettledLanes&) noexcept;
// The unguarded runs answer whether everything they left behind is finite.
using UncheckedGlideKernel = bool (*) (LaneFrame*, int, int, int, int, bool, LaneGlides*, LaneStates&, LaneFrame*, LaneFrame*) noexcept;
using UncheckedSettledKernel = bool (*) (LaneFrame*, int, int, int, LaneStates&, const SettledLanes*, LaneFrame*, LaneFrame*) noexcept;

// The lane count is known at compile time in every copy, so the lane loops are whole vectors
// without remainder handling.
#define EXL_LANE_KERNELS(L)                                                                                                    \
    EXL_LANE_CLONES void glideLanes##L (LaneFrame* x, int start, int end, int accumulatingRun, int numSections, bool shared, \
                                        LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept   \
    {                                                                                                                          \
        glideLanes<L, true> (x, start, end, accumulatingRun, numSections, shared, glides, states, inputs, outputs);            \
    }                                                                                                                          \
    EXL_LANE_CLONES void settleLanes##L (LaneFrame* x, int start, int end, double* state1, double* state2,                     \
                                         const SettledLanes& c) noexcept                                                       \
    {                                                                                                                          \
        settleLanes<L, true> (x, start, end, state1, state2, c);                                                               \
    }                                                                                                                          \
    EXL_LANE_CLONES bool uncheckedGlideLanes##L (LaneFrame* x, int start, int end, int accumulatingRun, int numSections,      \
                                                 bool shared, LaneGlides* glides, LaneStates& states, LaneFrame* inputs,      \
                                                 LaneFrame* outputs) noexcept                                                 \
    {                                                                                                                          \
        glideLanes<L, false> (x, start, end, accumulatingRun, numSections, shared, glides, states, inputs, outputs);           \
        return lanesFinite<L> (x, start, end, states, numSections);                                                           \
    }                                                                                                                          \
    EXL_LANE_CLONES bool uncheckedSettleLanes##L (LaneFrame* x, int start, int end, int numSections, LaneStates& states,      \
                                                  const SettledLanes* settled, LaneFrame* inputs, LaneFrame* outputs) noexcept \
    {                                                                                                                          \
        settleAllLanes<L> (x, start, end, numSections, states, settled, inputs, outputs);                                     \
        return lanesFinite<L> (x, start, end, states, numSections);                                                           \
    }

EXL_LANE_KERNELS (2)
EXL_LANE_KERNELS (4)
EXL_LANE_KERNELS (8)
EXL_LANE_KERNELS (12)
EXL_LANE_KERNELS (16)
#undef EXL_LANE_KERNELS

struct LaneKernels
{
    int lanes;
    GlideKernel glide;
    SettledKernel settle;
    UncheckedGlideKernel uncheckedGlide;
    UncheckedSettledKernel uncheckedSettle;
};

// Voices rounded up to a lane count with kernels of its own; lanes beyond the voices run on
// silence with zero coefficients and are never read.
LaneKernels kernelsFor (int numVoices) noexcept
{
#define EXL_LANE_KERNELS_OF(L) { L, glideLanes##L, settleLanes##L, uncheckedGlideLanes##L, uncheckedSettleLanes##L }
    if (numVoices <= 2)
        return EXL_LANE_KERNELS_OF (2);
    if (numVoices <= 4)
        return EXL_LANE_KERNELS_OF (4);
    if (numVoices <= 8)
        return EXL_LANE_KERNELS_OF (8);
    if (numVoices <= 12)
        return EXL_LANE_KERNELS_OF (12);
    return EXL_LANE_KERNELS_OF (16);
#undef EXL_LANE_KERNELS_OF
}

CoefficientRamp& rampOf (FilterStage& stage, int c) noexcept
{
    CoefficientRamp* ramps[] = { &stage.g, &stage.r, &stage.highPassMix, &stage.bandPassMix, &stage.lowPassMix };
    return *ramps[c];
}

// The sections of up to 16 voices over a tile of samples held voice-interleaved: while the
// coefficients glide, each sample runs through every section in turn with the glides stepped
// in the same loop; once they have settled, each section runs over the rest of the tile.
class LockstepCascades
{
public:
    static constexpr int maxSections = maxLockstepSections;
    static constexpr int tileLength = 32;

    LockstepCascades (std::vector<FilterStage>* const* cascadesIn, int numVoicesIn, int numSectionsIn) noexcept
        : cascades (cascadesIn), numVoices (numVoicesIn), numSections (numSectionsIn), kernels (kernelsFor (numVoicesIn))
    {
        // The stages of one voice often hold identical glides (an allpass copies its first stage
        // into every new one and loads them all alike): then one set of glides serves them all,
        // which gives the same values as stepping each.
        shared = true;
        for (int k = 1; k < numSections && shared; ++k)
            for (int v = 0; v < numVoices && shared; ++v)
                shared = stage (v, k).hasSameGlidesAs (stage (v, 0));

        const auto lanes = kernels.lanes;

        for (int k = 0; k < numSections; ++k)
        {
            for (int v = numVoices; v < lanes; ++v)
                states.s1[k][v] = states.s2[k][v] = 0.0;

            for (int v = 0; v < numVoices; ++v)
            {
                const auto& s = stage (v, k);
                states.s1[k][v] = s.s1;
                states.s2[k][v] = s.s2;
            }

            // Shared glides are stepped on the first section only, and every section's settled
            // coefficients are the first one's.
            if (k > 0 && shared)
            {
                settledLanes[k] = settledLanes[0];
                continue;
            }

            auto& glide = glides[k];
            auto& settled = settledLanes[k];

            // Only the lanes the kernels read; the voices' lanes are filled below.
            for (int v = numVoices; v < lanes; ++v)
            {
                for (int c = 0; c < numCoefficients; ++c)
                {
                    glide.current[c][v] = glide.step[c][v] = glide.target[c][v] = glide.accumulating[c][v] = 0.0;
                    countdowns[k][c][v] = 0;
                }
            }

            for (int v = 0; v < numVoices; ++v)
            {
                const auto& s = stage (v, k);
                const CoefficientRamp* ramps[] = { &s.g, &s.r, &s.highPassMix, &s.bandPassMix, &s.lowPassMix };

                for (int c = 0; c < numCoefficients; ++c)
                {
                    const auto& ramp = *ramps[c];
                    glide.current[c][v] = ramp.getCurrentValue();
                    glide.step[c][v] = ramp.getStep();
                    glide.target[c][v] = ramp.getTargetValue();
                    countdowns[k][c][v] = ramp.getCountdown();
                    glideSamples = std::max (glideSamples, countdowns[k][c][v]);
                }
            }

            for (int v = 0; v < lanes; ++v)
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

        glidedAtAll = glideSamples > 0;

        // Lanes of unused voices run on silence.
        for (auto& frame : x)
            for (int v = numVoices; v < lanes; ++v)
                frame[v] = 0.0;
    }

    void process (float* const* samples, int numSamples) noexcept
    {
        for (auto t0 = 0; t0 < numSamples; t0 += tileLength)
        {
            const auto n = std::min (tileLength, numSamples - t0);
            const auto lastTile = t0 + n >= numSamples;

            loadTile (samples, t0, 0, n);

            // Glides end within this tile or later: every section steps them sample by sample
            // up to the last one's end (a section that has settled meanwhile uses its targets,
            // the same values), then the settled sections run on.
            const auto gliding = std::min (glideSamples, n);

            // Each run goes first without the per-sample guard against non-finite values. The
            // guard clears a section whose output or states stop being finite; without it such a
            // value stays: a state, once not finite, remains so (it only ever has terms added),
            // and an output that is not finite makes the next section's states so, or is the
            // last section's output. So when every state and the last output are finite at the
            // end, the guard never acted and the results are the guarded run's; otherwise the
            // run is repeated with the guard from where it started.
            if (gliding > 0)
            {
                startRun (gliding);
                const auto recordLast = lastTile && gliding == n;
                auto* const recordedInputs = recordLast ? inputs : nullptr;
                auto* const recordedOutputs = recordLast ? outputs : nullptr;
                const auto numGlides = shared ? 1 : numSections;

                saveStates();
                for (int k = 0; k < numGlides; ++k)
                    for (int c = 0; c < numCoefficients; ++c)
                        std::copy_n (glides[k].current[c], kernels.lanes, savedCurrents[k][c]);

                if (! kernels.uncheckedGlide (x, 0, gliding, accumulatingRun, numSections, shared, glides, states, recordedInputs, recordedOutputs))
                {
                    restoreStates();
                    for (int k = 0; k < numGlides; ++k)
                        for (int c = 0; c < numCoefficients; ++c)
                            std::copy_n (savedCurrents[k][c], kernels.lanes, glides[k].current[c]);
                    loadTile (samples, t0, 0, gliding);
                    kernels.glide (x, 0, gliding, accumulatingRun, numSections, shared, glides, states, recordedInputs, recordedOutputs);
                }

                glideSamples -= gliding;

                if (recordLast)
                    keepLastSample();
            }

            if (gliding < n)
            {
                auto* const recordedInputs = lastTile ? inputs : nullptr;
                auto* const recordedOutputs = lastTile ? outputs : nullptr;

                saveStates();

                if (! kernels.uncheckedSettle (x, gliding, n, numSections, states, settledLanes, recordedInputs, recordedOutputs))
                {
                    restoreStates();
                    loadTile (samples, t0, gliding, n);

                    for (int k = 0; k < numSections; ++k)
                    {
                        if (lastTile)
                            std::copy_n (x[n - 1], numVoices, inputs[k]);

                        kernels.settle (x, gliding, n, states.s1[k], states.s2[k], settledLanes[k]);

                        if (lastTile)
                            std::copy_n (x[n - 1], numVoices, outputs[k]);
                    }
                }

                if (lastTile)
                    keepLastSample();
            }

            storeTile (samples, t0, n);
        }

        for (int k = 0; k < numSections; ++k)
        {
            // Shared glides were stepped once, on the first section.
            const auto& glide = glides[shared ? 0 : k];

            for (int v = 0; v < numVoices; ++v)
            {
                auto& s = stage (v, k);
                s.s1 = states.s1[k][v];
                s.s2 = states.s2[k][v];

                // With no glide under way at the start, none was stepped.
                for (int c = 0; c < numCoefficients && glidedAtAll; ++c)
                {
                    auto& ramp = rampOf (s, c);
                    if (ramp.getCountdown() <= 0)
                        continue;

                    const auto left = countdowns[shared ? 0 : k][c][v];
                    ramp.setGlideState (left > 0 ? glide.current[c][v] : glide.target[c][v], left);
                }
            }
        }
    }

private:
    FilterStage& stage (int v, int k) const noexcept { return (*cascades[v])[(size_t) k]; }

    // Samples from..to of the tile into the lanes. Four voices by four samples at a time are
    // transposed in registers: element by element, the voices' rows and the lanes' columns
    // cost a load, a conversion and a store per sample. The conversions are the same either way.
    void loadTile (float* const* samples, int t0, int from, int to) noexcept
    {
        int v = 0;
#if defined(__SSE2__)
        for (; v + 4 <= numVoices; v += 4)
        {
            int i = from;
            for (; i + 4 <= to; i += 4)
            {
                auto r0 = _mm_loadu_ps (samples[v] + t0 + i);
                auto r1 = _mm_loadu_ps (samples[v + 1] + t0 + i);
                auto r2 = _mm_loadu_ps (samples[v + 2] + t0 + i);
                auto r3 = _mm_loadu_ps (samples[v + 3] + t0 + i);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);

                const __m128 rows[] = { r0, r1, r2, r3 };
                for (int k = 0; k < 4; ++k)
                {
                    _mm_store_pd (x[i + k] + v, _mm_cvtps_pd (rows[k]));
                    _mm_store_pd (x[i + k] + v + 2, _mm_cvtps_pd (_mm_movehl_ps (rows[k], rows[k])));
                }
            }

            for (; i < to; ++i)
                for (int w = v; w < v + 4; ++w)
                    x[i][w] = (double) samples[w][t0 + i];
        }
#endif
        for (; v < numVoices; ++v)
            for (int i = from; i < to; ++i)
                x[i][v] = (double) samples[v][t0 + i];
    }

    // The tile's n samples back to the voices, rounded to float.
    void storeTile (float* const* samples, int t0, int n) noexcept
    {
        int v = 0;
#if defined(__SSE2__)
        for (; v + 4 <= numVoices; v += 4)
        {
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                __m128 rows[4];
                for (int k = 0; k < 4; ++k)
                    rows[k] = _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (x[i + k] + v)), _mm_cvtpd_ps (_mm_load_pd (x[i + k] + v + 2)));

                _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
                for (int k = 0; k < 4; ++k)
                    _mm_storeu_ps (samples[v + k] + t0 + i, rows[k]);
            }

            for (; i < n; ++i)
                for (int w = v; w < v + 4; ++w)
                    samples[w][t0 + i] = (float) x[i][w];
        }
#endif
        for (; v < numVoices; ++v)
            for (int i = 0; i < n; ++i)
                samples[v][t0 + i] = (float) x[i][v];
    }

    void saveStates() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            std::copy_n (states.s1[k], kernels.lanes, savedStates.s1[k]);
            std::copy_n (states.s2[k], kernels.lanes, savedStates.s2[k]);
        }
    }

    void restoreStates() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            std::copy_n (savedStates.s1[k], kernels.lanes, states.s1[k]);
            std::copy_n (savedStates.s2[k], kernels.lanes, states.s2[k]);
        }
    }

    // Each section's input and output of the block's last sample, as processSample leaves them.
    void keepLastSample() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                stage (v, k).input = inputs[k][v];
                stage (v, k).output = outputs[k][v];
            }
        }
    }

    // getNextValue adds the step while more than one step is left, then lands on the target
    // and stays there. A lane that has landed before the run steps from its target by -0,
    // which leaves every value as it is: only the lanes still gliding bound the run in which
    // the values need no check whether their glide has landed.
    void startRun (int length) noexcept
    {
        accumulatingRun = length;

        for (int k = 0; k < (shared ? 1 : numSections); ++k)
        {
            auto& glide = glides[k];

            for (int c = 0; c < numCoefficients; ++c)
            {
                for (int v = 0; v < kernels.lanes; ++v)
                {
                    auto& countdown = countdowns[k][c][v];

                    if (countdown <= 0)
                    {
                        // A landed glide's current value is never read again.
                        glide.current[c][v] = glide.target[c][v];
                        glide.step[c][v] = -0.0;
                        glide.accumulating[c][v] = 0.0;
                        countdown = 0;
                        continue;
                    }

                    const auto accumulating = std::min (countdown - 1, length);
                    glide.accumulating[c][v] = (double) accumulating;
                    countdown = std::max (countdown - length, 0);
                    accumulatingRun = std::min (accumulatingRun, accumulating);
                }
            }
        }
    }

    std::vector<FilterStage>* const* cascades;
    int numVoices;
    int numSections;
    LaneKernels kernels;
    bool shared = true;
    int glideSamples = 0;
    bool glidedAtAll = false;
    int accumulatingRun = 0;
    int countdowns[maxSections][numCoefficients][maxLanes];

    LaneGlides glides[maxSections];
    SettledLanes settledLanes[maxSections];
    LaneStates states;
    LaneStates savedStates;
    alignas (32) double savedCurrents[maxSections][numCoefficients][maxLanes];
    alignas (32) LaneFrame inputs[maxSections];
    alignas (32) LaneFrame outputs[maxSections];
    alignas (32) LaneFrame x[tileLength];
};
} // namespace

void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept
{
    if (numVoices <= 0 || numSamples <= 0)
        return;

    const auto numSections = cascades[0]->size();
    auto lockstep = numVoices <= maxLanes && numSections <= (size_t) LockstepCascades::maxSections;

    for (int v = 1; v < numVoices && lockstep; ++v)
        lockstep = cascades[v]->size() == numSections;

    if (! lockstep)
    {
        for (int v = 0; v < numVoices; ++v)
            for (int i = 0; i < numSamples; ++i)
                samples[v][i] = processCascade (*cascades[v], samples[v][i]);
        return;
    }

    // A cascade without sections passes the samples through.
    if (numSections == 0)
        return;

    LockstepCascades lockstepCascades (cascades, numVoices, (int) numSections);
    lockstepCascades.process (samples, numSamples);
}
} // namespace exl::dsp
