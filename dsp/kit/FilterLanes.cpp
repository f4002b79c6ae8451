#include "dsp/kit/FilterLanes.h"
#include "dsp/kit/CpuClones.h"

#include <algorithm>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

// The lane engine runs the sections of up to 16 voices over tiles of samples held
// voice-interleaved: while the coefficients glide, each sample runs through every section in
// turn with the glides stepped in the same loop (the glide phase); once they have settled, each
// section runs over the rest of the tile (the settle phase). Three rules hold throughout, and
// the code that fills and empties a bank relies on them:
//
// Landed lanes step by -0. CoefficientRamp::getNextValue adds the step while more than one step
// is left, then lands on the target and stays there. A lane that has landed before a run steps
// from its target by -0, which leaves every value as it is: only the lanes still gliding bound
// the stretch in which the values need no check whether their glide has landed. A lane that
// lands within a run steps on past its target in `current`, so a landed glide's value is its
// target, never its `current`.
//
// A block runs unguarded, and again guarded when it has to. FilterStage::processSample clears a
// section whose output or states stop being finite; the kernels first run without that guard, and
// such a value stays: a state, once not finite, remains so (it only ever has terms added), and an
// output that is not finite makes the next section's states so, or is the last section's output.
// So when every state and the last output are finite at the end, the guard never acted and the
// results are the guarded run's; otherwise the run is repeated with the guard from where it
// started, from the states and glides saved before it and the tile's samples loaded again.
//
// Only the last sample is recorded. processSample leaves each section's input and output of the
// sample it ran; the lanes keep them for a block's last sample alone: only the run that ends
// the block records, and only on its last sample (a glide run stops one sample short for it).
//
// Lanes beyond the voices run on silence with zero states and coefficients and are never read.

namespace exl::dsp
{
namespace
{
#if defined(__GNUC__)
    #define EXL_INLINE_BODY inline __attribute__ ((always_inline))
#else
    #define EXL_INLINE_BODY inline
#endif

using namespace lanes;

// FilterStage::processSample on L lanes, term for term. Unguarded, a non-finite value is left
// in place instead of clearing the section (the rules above say why that can be undone).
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
// With S above 0 the section count is S, known when compiled, and the section loop unrolls.
template <int L, bool record, bool guarded, bool everyLaneAccumulating = false, int S = 0>
EXL_INLINE_BODY void glideLanesBody (LaneFrame* x, int runStart, int from, int to, int runtimeSections, bool shared,
                                     LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    const auto numSections = S > 0 ? S : runtimeSections;

    for (int i = from; i < to; ++i)
    {
        const auto position = (double) (i - runStart);
        double* __restrict frame = x[i];
        constexpr auto lanes = (size_t) L;
        alignas (32) double g[lanes], twoG[lanes], feedback[lanes], denominator[lanes], hpMix[lanes], bpMix[lanes], lpMix[lanes];

        _Pragma ("GCC unroll 4")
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

// The run up to its last sample: the first `accumulatingRun` samples without the check per
// lane whether its glide has landed (none has), the rest with it.
template <int L, bool guarded, int S>
EXL_INLINE_BODY void glideRun (LaneFrame* x, int start, int split, int end, int numSections, bool shared, LaneGlides* glides,
                               LaneStates& states) noexcept
{
    glideLanesBody<L, false, guarded, true, S> (x, start, start, split, numSections, shared, glides, states, nullptr, nullptr);
    glideLanesBody<L, false, guarded, false, S> (x, start, split, end, numSections, shared, glides, states, nullptr, nullptr);
}

template <int L, bool guarded>
EXL_INLINE_BODY void glideLanes (LaneFrame* x, int start, int end, int accumulatingRun, int numSections, bool shared,
                                 LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    const auto unrecorded = inputs == nullptr ? end : end - 1;
    const auto split = std::clamp (start + accumulatingRun, start, unrecorded);

    // The unguarded runs, nearly all the work, with the section count known when compiled;
    // the guarded ones run only after a value that is not finite.
    if constexpr (guarded)
    {
        glideRun<L, true, 0> (x, start, split, unrecorded, numSections, shared, glides, states);
    }
    else
    {
        switch (numSections)
        {
            case 1: glideRun<L, false, 1> (x, start, split, unrecorded, numSections, shared, glides, states); break;
            case 2: glideRun<L, false, 2> (x, start, split, unrecorded, numSections, shared, glides, states); break;
            case 3: glideRun<L, false, 3> (x, start, split, unrecorded, numSections, shared, glides, states); break;
            default: glideRun<L, false, 4> (x, start, split, unrecorded, numSections, shared, glides, states); break;
        }
    }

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
    EXL_AVX2_CLONES void glideLanes##L (LaneFrame* x, int start, int end, int accumulatingRun, int numSections, bool shared, \
                                        LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept   \
    {                                                                                                                          \
        glideLanes<L, true> (x, start, end, accumulatingRun, numSections, shared, glides, states, inputs, outputs);            \
    }                                                                                                                          \
    EXL_AVX2_CLONES void settleLanes##L (LaneFrame* x, int start, int end, double* state1, double* state2,                     \
                                         const SettledLanes& c) noexcept                                                       \
    {                                                                                                                          \
        settleLanes<L, true> (x, start, end, state1, state2, c);                                                               \
    }                                                                                                                          \
    EXL_AVX2_CLONES bool uncheckedGlideLanes##L (LaneFrame* x, int start, int end, int accumulatingRun, int numSections,      \
                                                 bool shared, LaneGlides* glides, LaneStates& states, LaneFrame* inputs,      \
                                                 LaneFrame* outputs) noexcept                                                 \
    {                                                                                                                          \
        glideLanes<L, false> (x, start, end, accumulatingRun, numSections, shared, glides, states, inputs, outputs);           \
        return lanesFinite<L> (x, start, end, states, numSections);                                                           \
    }                                                                                                                          \
    EXL_AVX2_CLONES bool uncheckedSettleLanes##L (LaneFrame* x, int start, int end, int numSections, LaneStates& states,      \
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

LaneKernels kernelsFor (int numVoices) noexcept
{
#define EXL_LANE_KERNELS_OF(L) { L, glideLanes##L, settleLanes##L, uncheckedGlideLanes##L, uncheckedSettleLanes##L }
    switch (laneCountFor (numVoices))
    {
        case 2: return EXL_LANE_KERNELS_OF (2);
        case 4: return EXL_LANE_KERNELS_OF (4);
        case 8: return EXL_LANE_KERNELS_OF (8);
        case 12: return EXL_LANE_KERNELS_OF (12);
        default: return EXL_LANE_KERNELS_OF (16);
    }
#undef EXL_LANE_KERNELS_OF
}

constexpr int tileLength = 32;

// Samples from..to of the tile into the lanes. Four voices by four samples at a time are
// transposed in registers: element by element, the voices' rows and the lanes' columns
// cost a load, a conversion and a store per sample. The conversions are the same either way.
EXL_INLINE_BODY void loadTile (LaneFrame* x, float* const* samples, int numVoices, int t0, int from, int to) noexcept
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
EXL_INLINE_BODY void storeTile (const LaneFrame* x, float* const* samples, int numVoices, int t0, int n) noexcept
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

// Prepares the glides for a run of `length` samples (landed lanes step by -0) and returns how
// many of its samples lie before any lane's glide lands.
int startRun (LaneBank& bank, const LaneLayout& layout, int lanes, int length) noexcept
{
    auto accumulatingRun = length;

    for (int k = 0; k < (layout.shared ? 1 : layout.numSections); ++k)
    {
        auto& glide = bank.glides[k];

        for (int c = 0; c < numCoefficients; ++c)
        {
            for (int v = 0; v < lanes; ++v)
            {
                auto& countdown = bank.countdowns[k][c][v];

                if (countdown <= 0)
                {
                    // A landed glide's current value is its target.
                    glide.current[c][v] = glide.target[c][v];
                    glide.step[c][v] = -0.0;
                    glide.accumulating[c][v] = 0.0;
                    countdown = 0;
                    continue;
                }

                const auto accumulating = std::min (countdown - 1, length);
                glide.step[c][v] = glide.rampStep[c][v];
                glide.accumulating[c][v] = (double) accumulating;
                countdown = std::max (countdown - length, 0);
                accumulatingRun = std::min (accumulatingRun, accumulating);
            }
        }
    }

    return accumulatingRun;
}

// Scratch of one runLanes call, written before it is read: the tile, and what a run repeated
// with the guard starts from.
struct Scratch
{
    alignas (32) LaneFrame x[tileLength];
    LaneStates savedStates;
    alignas (32) double savedCurrents[maxSections][numCoefficients][maxLanes];
};

EXL_INLINE_BODY void copyStates (const LaneStates& from, LaneStates& to, int numSections, int lanes) noexcept
{
    for (int k = 0; k < numSections; ++k)
    {
        std::copy_n (from.s1[k], lanes, to.s1[k]);
        std::copy_n (from.s2[k], lanes, to.s2[k]);
    }
}

// The glide phase: the first `gliding` of the tile's n samples, in which glides end or run on
// past the tile. Every section steps them sample by sample up to the last one's end (a section
// that has settled meanwhile uses its targets, the same values).
EXL_INLINE_BODY void runGlidePhase (LaneBank& bank, LaneLayout& layout, const LaneKernels& kernels, Scratch& scratch,
                                    float* const* samples, int numVoices, int numSections, int t0, int gliding, int n,
                                    bool lastTile) noexcept
{
    const auto lanes = kernels.lanes;
    auto& states = bank.states;
    auto* const x = scratch.x;

    const auto accumulatingRun = startRun (bank, layout, lanes, gliding);
    const auto recordLast = lastTile && gliding == n;
    auto* const recordedInputs = recordLast ? bank.inputs : nullptr;
    auto* const recordedOutputs = recordLast ? bank.outputs : nullptr;
    const auto numGlides = layout.shared ? 1 : numSections;

    copyStates (states, scratch.savedStates, numSections, lanes);
    for (int k = 0; k < numGlides; ++k)
        for (int c = 0; c < numCoefficients; ++c)
            std::copy_n (bank.glides[k].current[c], lanes, scratch.savedCurrents[k][c]);

    if (! kernels.uncheckedGlide (x, 0, gliding, accumulatingRun, numSections, layout.shared, bank.glides, states,
                                  recordedInputs, recordedOutputs))
    {
        copyStates (scratch.savedStates, states, numSections, lanes);
        for (int k = 0; k < numGlides; ++k)
            for (int c = 0; c < numCoefficients; ++c)
                std::copy_n (scratch.savedCurrents[k][c], lanes, bank.glides[k].current[c]);
        loadTile (x, samples, numVoices, t0, 0, gliding);
        kernels.glide (x, 0, gliding, accumulatingRun, numSections, layout.shared, bank.glides, states, recordedInputs,
                       recordedOutputs);
    }

    layout.glideSamples -= gliding;
}

// The settle phase: samples gliding..n of the tile, every glide landed, each section over all
// of them in turn on its settled coefficients.
EXL_INLINE_BODY void runSettlePhase (LaneBank& bank, const LaneKernels& kernels, Scratch& scratch, float* const* samples,
                                     int numVoices, int numSections, int t0, int gliding, int n, bool lastTile) noexcept
{
    const auto lanes = kernels.lanes;
    auto& states = bank.states;
    auto* const x = scratch.x;

    auto* const recordedInputs = lastTile ? bank.inputs : nullptr;
    auto* const recordedOutputs = lastTile ? bank.outputs : nullptr;

    copyStates (states, scratch.savedStates, numSections, lanes);

    if (! kernels.uncheckedSettle (x, gliding, n, numSections, states, bank.settled, recordedInputs, recordedOutputs))
    {
        copyStates (scratch.savedStates, states, numSections, lanes);
        loadTile (x, samples, numVoices, t0, gliding, n);

        for (int k = 0; k < numSections; ++k)
        {
            if (lastTile)
                std::copy_n (x[n - 1], numVoices, bank.inputs[k]);

            kernels.settle (x, gliding, n, states.s1[k], states.s2[k], bank.settled[k]);

            if (lastTile)
                std::copy_n (x[n - 1], numVoices, bank.outputs[k]);
        }
    }
}
} // namespace

namespace lanes
{
void clearUnusedLanes (LaneBank& bank, const LaneLayout& layout, int lanes) noexcept
{
    for (int k = 0; k < layout.numSections; ++k)
    {
        for (int v = layout.numVoices; v < lanes; ++v)
        {
            bank.states.s1[k][v] = bank.states.s2[k][v] = 0.0;
            bank.inputs[k][v] = bank.outputs[k][v] = 0.0;
        }

        if (k > 0 && layout.shared)
            continue;

        auto& glide = bank.glides[k];
        for (int c = 0; c < numCoefficients; ++c)
        {
            for (int v = layout.numVoices; v < lanes; ++v)
            {
                glide.current[c][v] = glide.step[c][v] = glide.target[c][v] = glide.accumulating[c][v] = glide.rampStep[c][v] = 0.0;
                bank.countdowns[k][c][v] = 0;
            }
        }
    }
}

void runLanes (LaneBank& bank, LaneLayout& layout, float* const* samples, int numSamples) noexcept
{
    const auto numVoices = layout.numVoices;
    const auto numSections = layout.numSections;
    const auto kernels = kernelsFor (numVoices);
    const auto lanes = kernels.lanes;
    Scratch scratch;

    for (auto& frame : scratch.x)
        for (int v = numVoices; v < lanes; ++v)
            frame[v] = 0.0;

    for (auto t0 = 0; t0 < numSamples; t0 += tileLength)
    {
        const auto n = std::min (tileLength, numSamples - t0);
        const auto lastTile = t0 + n >= numSamples;

        loadTile (scratch.x, samples, numVoices, t0, 0, n);

        // Glides end within this tile or later.
        const auto gliding = std::min (layout.glideSamples, n);

        if (gliding > 0)
            runGlidePhase (bank, layout, kernels, scratch, samples, numVoices, numSections, t0, gliding, n, lastTile);

        if (gliding < n)
            runSettlePhase (bank, kernels, scratch, samples, numVoices, numSections, t0, gliding, n, lastTile);

        storeTile (scratch.x, samples, numVoices, t0, n);
    }
}
} // namespace lanes
} // namespace exl::dsp
