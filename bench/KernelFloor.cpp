// A floor under the allpass effect: the arithmetic it cannot do without, stripped of everything
// else, on 16 voices x 4 sections side by side. Per sample and section one state-variable step;
// while the cutoff moves, one step of the five coefficient glides per voice (the stages of a
// voice carry the same coefficients), their derived terms, then the four steps. The voices'
// float samples go through double tiles as in the effect; no parameter sets, no bookkeeping
// of glide ends, no guard against non-finite states. Named "floor/<case>" beside "ours/<case>".

#include "BenchSupport.h"

#include <cstring>

namespace qvl::bench
{
namespace
{
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__)
    #define FLOOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define FLOOR_CLONES
#endif

constexpr int lanes = numVoices;
constexpr int sections = 4;
constexpr int tile = 32;

struct FloorState
{
    alignas (32) double s1[sections][lanes] {};
    alignas (32) double s2[sections][lanes] {};
    // g, r, high-pass, band-pass and low-pass mix.
    alignas (32) double current[5][lanes] {};
    alignas (32) double step[5][lanes] {};
    alignas (32) double x[tile][lanes] {};
};

template <bool gliding>
inline __attribute__ ((always_inline)) void floorBlock (FloorState& s, float* const* voices, int numSamples) noexcept
{
    alignas (32) double g[lanes], twoG[lanes], feedback[lanes], denominator[lanes], hpMix[lanes], bpMix[lanes], lpMix[lanes];

    const auto derive = [&] {
        for (int v = 0; v < lanes; ++v)
        {
            const auto gv = s.current[0][v];
            const auto rv = s.current[1][v];
            g[v] = gv;
            twoG[v] = 2.0 * gv;
            feedback[v] = 2.0 * rv + gv;
            denominator[v] = 1.0 + 2.0 * rv * gv + gv * gv;
            hpMix[v] = s.current[2][v];
            bpMix[v] = s.current[3][v];
            lpMix[v] = s.current[4][v];
        }
    };

    if (! gliding)
        derive();

    for (int t0 = 0; t0 < numSamples; t0 += tile)
    {
        const auto n = std::min (tile, numSamples - t0);

        for (int v = 0; v < lanes; ++v)
            for (int i = 0; i < n; ++i)
                s.x[i][v] = (double) voices[v][t0 + i];

        for (int i = 0; i < n; ++i)
        {
            if (gliding)
            {
                for (int c = 0; c < 5; ++c)
                    for (int v = 0; v < lanes; ++v)
                        s.current[c][v] += s.step[c][v];
                derive();
            }

            double* __restrict frame = s.x[i];

            for (int k = 0; k < sections; ++k)
            {
                double* __restrict state1 = s.s1[k];
                double* __restrict state2 = s.s2[k];

                for (int v = 0; v < lanes; ++v)
                {
                    const auto hp = (frame[v] - feedback[v] * state1[v] - state2[v]) / denominator[v];
                    const auto bp = g[v] * hp + state1[v];
                    const auto lp = g[v] * bp + state2[v];
                    state1[v] += twoG[v] * hp;
                    state2[v] += twoG[v] * bp;
                    frame[v] = hpMix[v] * hp + bpMix[v] * bp + lpMix[v] * lp;
                }
            }
        }

        for (int v = 0; v < lanes; ++v)
            for (int i = 0; i < n; ++i)
                voices[v][t0 + i] = (float) s.x[i][v];
    }
}

FLOOR_CLONES void settledFloor (FloorState& s, float* const* voices, int numSamples) noexcept
{
    floorBlock<false> (s, voices, numSamples);
}

FLOOR_CLONES void glidingFloor (FloorState& s, float* const* voices, int numSamples) noexcept
{
    floorBlock<true> (s, voices, numSamples);
}

// An allpass near 2.8 kHz at 48 kHz (g = tan(pi f / fs), r = 1/sqrt 2, mixes 1, -2r, 1),
// nudged a little per voice; gliding, every block starts a new glide as a moving cutoff does.
void setCoefficients (FloorState& s, bool gliding, int block)
{
    for (int v = 0; v < lanes; ++v)
    {
        const double target[5] = { 0.19 + 0.001 * v, 0.7071067811865476, 1.0, -1.4142135623730951, 1.0 };
        const auto from = (block & 1) != 0 ? 0.9 : 1.1;

        for (int c = 0; c < 5; ++c)
        {
            s.current[c][v] = gliding ? target[c] * from : target[c];
            s.step[c][v] = gliding ? (target[c] - s.current[c][v]) / 240.0 : 0.0;
        }
    }
}

void runFloor (benchmark::State& state, bool gliding)
{
    FloorState floorState;
    VoiceBuffers voices;
    voices.reserve (blockSize);
    voices.setNumVoices (numVoices);
    voices.setLength (blockSize);

    float* pointers[numVoices];
    int block = 0;

    for (auto _ : state)
    {
        setCoefficients (floorState, gliding, block);
        fillVoices (voices, block++);
        for (int v = 0; v < numVoices; ++v)
            pointers[v] = voices[v];

        if (gliding)
            glidingFloor (floorState, pointers, blockSize);
        else
            settledFloor (floorState, pointers, blockSize);

        benchmark::DoNotOptimize (voices[0][0]);
    }

    setVoiceSampleCounter (state);
}
} // namespace

void registerKernelFloorBenchmarks()
{
    benchmark::RegisterBenchmark ("floor/allpass/4_stage", [] (benchmark::State& state) { runFloor (state, false); });
    benchmark::RegisterBenchmark ("floor/allpass/4_stage_gliding", [] (benchmark::State& state) { runFloor (state, true); });
}
} // namespace qvl::bench
