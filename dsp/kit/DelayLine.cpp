#include "dsp/kit/DelayLine.h"

#include <algorithm>
#include <cstring>

namespace exl::dsp
{
void DelayLine::setSize (int numSamples)
{
    numSamples = std::max (numSamples, 1);

    auto m = (uint32_t) numSamples - 1u;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;

    // Counts beyond the largest signed power of two give one sample.
    const auto size = (int32_t) m > 0 ? m + 1u : 1u;

    mask = size - 1u;
    buffer.resize ((size_t) size, 0.0f);
}

namespace
{
// On x86-64 Linux a second copy is built for processors with fused multiply-add and chosen
// when the library loads; std::fma is then one instruction instead of a library call.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(EXL_NO_CPU_CLONES)
    #define EXL_FMA_CLONES __attribute__ ((target_clones ("fma", "default")))
#else
    #define EXL_FMA_CLONES
#endif

// Keeps a product from being fused with the sum it feeds, which the fma copy would otherwise
// be free to do: the sum must round each product first, as everywhere else.
inline float rounded (float x) noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm ("" : "+x"(x));
#endif
    return x;
}

// One of two values by a mask on their bits: the compiler keeps a plain ?: as a branch.
inline float pick (bool condition, float ifTrue, float ifFalse) noexcept
{
    uint32_t whenTrue, whenFalse;
    std::memcpy (&whenTrue, &ifTrue, sizeof (float));
    std::memcpy (&whenFalse, &ifFalse, sizeof (float));
    const auto mask = 0u - (uint32_t) condition;
    const auto bits = (whenTrue & mask) | (whenFalse & ~mask);
    float result;
    std::memcpy (&result, &bits, sizeof (float));
    return result;
}

// DelayLine::interpolate with every form computed and one picked: which form applies follows
// the signs and order of neighbouring samples, and a branch on that mispredicts about every
// other sample of noisy material.
inline float interpolateSelecting (float a, float b, float t) noexcept
{
    const auto straddles = ((a <= 0.0f) & (b >= 0.0f)) | ((a >= 0.0f) & (b <= 0.0f));
    const auto across = rounded (t * b) + rounded ((1.0f - t) * a);
    const auto x = std::fma (t, b - a, a);
    const auto clamped = pick (b > a, std::min (x, b), std::max (x, b));
    const auto along = t == 1.0f ? b : clamped;
    return pick (straddles, across, along);
}

EXL_FMA_CLONES void readRingAhead (const float* buffer, uint32_t writeIndex, uint32_t mask, const float* delays, float* out,
                                   int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // DelayLine::positionFor, then the read of DelayLine::read after i writes.
        const auto d = qvl::clampSafe (delays[i], 0.0f, (float) mask);
        const auto offset = (uint32_t) d;
        const auto index = writeIndex - (uint32_t) i + offset;
        out[i] = interpolateSelecting (buffer[index & mask], buffer[(index + 1u) & mask], d - (float) offset);
    }
}
} // namespace

void DelayLine::readAhead (const float* delays, float* out, int numSamples) const noexcept
{
    readRingAhead (buffer.data(), writeIndex, mask, delays, out, numSamples);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
} // namespace exl::dsp
