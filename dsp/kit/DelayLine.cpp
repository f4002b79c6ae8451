#include "dsp/kit/DelayLine.h"

#include <algorithm>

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
// On x86-64 Linux further copies are built for processors with fused multiply-add (and with
// AVX2 beside it) and chosen when the library loads; std::fma is then one instruction instead
// of a library call.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(EXL_NO_CPU_CLONES)
    #define EXL_FMA_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "fma", "default")))
#else
    #define EXL_FMA_CLONES
#endif

// Keeps a product from being fused with the sum it feeds, which the fma copy would otherwise
// be free to do: the sum must round each product first, as everywhere else. Built with
// contraction off, nothing is fused anyway, and the loops stay free to vectorise.
inline float rounded (float x) noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && ! defined(EXL_NO_FP_CONTRACT)
    asm ("" : "+x"(x));
#endif
    return x;
}

// DelayLine::interpolate with every form computed and one picked: which form applies follows
// the signs and order of neighbouring samples, and a branch on that mispredicts about every
// other sample of noisy material. Plain selects, which the vectoriser takes when floating-point
// exceptions are assumed untrapped (the build says so for this file).
inline float interpolateSelected (float a, float b, float t) noexcept
{
    const auto straddles = ((a <= 0.0f) & (b >= 0.0f)) | ((a >= 0.0f) & (b <= 0.0f));
    const auto across = rounded (t * b) + rounded ((1.0f - t) * a);
    const auto x = std::fma (t, b - a, a);
    const auto clamped = b > a ? std::min (x, b) : std::max (x, b);
    const auto along = t == 1.0f ? b : clamped;
    return straddles ? across : along;
}

EXL_FMA_CLONES void readRingAhead (const float* buffer, uint32_t writeIndex, uint32_t mask, const float* delays, float* out,
                                   int numSamples) noexcept
{
    // The places and fractions are worked out in a loop that vectorises, the samples fetched
    // one by one, then interpolated in a loop that vectorises again.
    constexpr int chunk = 64;
    uint32_t places[chunk], nextPlaces[chunk];
    float earlier[chunk], later[chunk], fractions[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);

        for (int j = 0; j < n; ++j)
        {
            // DelayLine::positionFor, then the read of DelayLine::read after i writes. The
            // clamped delay lies in 0 .. mask < 2^31: a signed conversion, which vectorises
            // where an unsigned one does not.
            const auto i = start + j;
            const auto d = qvl::clampSafe (delays[i], 0.0f, (float) mask);
            const auto offset = (int32_t) d;
            const auto index = writeIndex - (uint32_t) i + (uint32_t) offset;
            places[j] = index & mask;
            nextPlaces[j] = (index + 1u) & mask;
            fractions[j] = d - (float) offset;
        }

        for (int j = 0; j < n; ++j)
        {
            earlier[j] = buffer[places[j]];
            later[j] = buffer[nextPlaces[j]];
        }

        for (int j = 0; j < n; ++j)
            out[start + j] = interpolateSelected (earlier[j], later[j], fractions[j]);
    }
}
// readRingAhead with one delay for every read: the reads are neighbours, laid out in reading
// order first so that the interpolation runs over plain arrays.
EXL_FMA_CLONES void readRingAheadAt (const float* buffer, uint32_t writeIndex, uint32_t mask, float delay, float* out,
                                     int numSamples) noexcept
{
    const auto d = qvl::clampSafe (delay, 0.0f, (float) mask);
    const auto offset = (uint32_t) d;
    const auto t = d - (float) offset;

    constexpr int chunk = 64;
    float later[chunk + 1];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        // Read i interpolates between the samples at writeIndex - i + offset and the one after.
        const auto first = writeIndex - (uint32_t) start + offset + 1u;

        for (int j = 0; j <= n; ++j)
            later[j] = buffer[(first - (uint32_t) j) & mask];

        for (int i = 0; i < n; ++i)
            out[start + i] = interpolateSelected (later[i + 1], later[i], t);
    }
}
// DelayLine::write: backwards from the write position down to the ring's start, then on from
// its end: runs of plain stores instead of a masked index per sample, reversed eight at a time
// in the AVX2 copies. Returns the new write index.
EXL_FMA_CLONES uint32_t writeRing (float* buffer, uint32_t writeIndex, uint32_t mask, const float* samples, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        const auto start = writeIndex & mask;
        const auto run = (int) std::min ((uint32_t) (numSamples - done), start + 1u);
        auto* const top = buffer + start;

        for (int j = 0; j < run; ++j)
            top[-j] = samples[done + j];

        done += run;
        writeIndex -= (uint32_t) run;
    }

    return writeIndex;
}
} // namespace

void DelayLine::readAheadAt (float delay, float* out, int numSamples) const noexcept
{
    readRingAheadAt (buffer.data(), writeIndex, mask, delay, out, numSamples);
}

void DelayLine::readAhead (const float* delays, float* out, int numSamples) const noexcept
{
    readRingAhead (buffer.data(), writeIndex, mask, delays, out, numSamples);
}

void DelayLine::write (const float* samples, int numSamples) noexcept
{
    writeIndex = writeRing (buffer.data(), writeIndex, mask, samples, numSamples);
}

void DelayLine::readWholeAfterWrites (uint32_t delay, float* out, int numSamples) const noexcept
{
    // Read i looks at writeIndex + delay + (numSamples - 1 - i): backwards from the first read's
    // place down to the ring's start, then on from its end.
    auto position = (writeIndex + std::min (delay, mask) + (uint32_t) (numSamples - 1)) & mask;

    for (int done = 0; done < numSamples; position = mask)
    {
        const auto run = (int) std::min ((uint32_t) (numSamples - done), position + 1u);
        const auto* const top = buffer.data() + position;

        for (int j = 0; j < run; ++j)
            out[done + j] = top[-j];

        done += run;
    }
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
} // namespace exl::dsp
