#pragma once

#include "dsp/kit/SafeMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace exl::dsp
{
// A ring of floats whose size is a power of two, written backwards and read at a
// fractional delay. Read before writing the current sample, delay 1 is the previous input;
// read after it, delay 1 is the sample just written.
class DelayLine
{
public:
    // Grows or shrinks the ring to the smallest power of two holding `numSamples` (at least
    // one). Held samples stay where they are; the write position is kept. Not real-time safe.
    void setSize (int numSamples);

    int getSize() const noexcept { return (int) buffer.size(); }

    // The same as write on each of numSamples samples in turn.
    void write (const float* samples, int numSamples) noexcept;

    void write (float sample) noexcept
    {
        buffer[writeIndex & mask] = sample;
        --writeIndex;
    }

    // Linear interpolation between the samples `delay` and `delay` + 1 writes back. Delays
    // outside 0 .. size - 1 (and NaN) are clamped into the ring.
    float read (float delay) const noexcept { return read (positionFor (delay)); }

    // Like read at a whole delay, without the interpolation: the sample comes back bit for bit,
    // a negative zero included. Clamped into the ring like read.
    float readWhole (uint32_t delay) const noexcept { return buffer[(writeIndex + std::min (delay, mask)) & mask]; }

    // A delay split into whole samples and fraction once, for a delay that stays put over many
    // reads; it stays valid across writes until the ring is resized.
    struct Position
    {
        uint32_t offset = 0;
        float fraction = 0.0f;
    };

    Position positionFor (float delay) const noexcept
    {
        // The float-to-unsigned conversion below is undefined outside the ring.
        const auto d = qvl::clampSafe (delay, 0.0f, (float) mask);
        const auto i = (uint32_t) d;
        return { i, d - (float) i };
    }

    float read (Position position) const noexcept
    {
        const auto i = writeIndex + position.offset;
        return interpolate (buffer[i & mask], buffer[(i + 1u) & mask], position.fraction);
    }

    // The reads at `delays` of numSamples samples, as if a write followed each read: read i
    // sees the ring i writes further on. Nothing is written, so this matches reading and
    // writing in turn only while no write lands where a later read looks, that is while every
    // delay is at least numSamples (the caller checks).
    void readAhead (const float* delays, float* out, int numSamples) const noexcept;
    // readAhead with the same delay for every read.
    void readAheadAt (float delay, float* out, int numSamples) const noexcept;

    // The whole-sample reads that followed each of the last numSamples writes, in writing
    // order: out[i] is what readWhole (delay) gave right after the i-th of them. Matches
    // reading after each write only while none of those writes landed where an earlier read
    // looks, that is while numSamples <= getSize() + 1 - min (delay, getSize() - 1) (the
    // caller checks).
    void readWholeAfterWrites (uint32_t delay, float* out, int numSamples) const noexcept;

    // Silences the ring without moving the write position.
    void clear() noexcept;

    // Monotonic interpolation: exact at both ends and never beyond b.
    static float interpolate (float a, float b, float t) noexcept
    {
        if ((a <= 0.0f && b >= 0.0f) || (a >= 0.0f && b <= 0.0f))
            return t * b + (1.0f - t) * a;

        if (t == 1.0f)
            return b;

        const auto x = std::fma (t, b - a, a);
        return b > a ? std::min (x, b) : std::max (x, b);
    }

private:
    uint32_t writeIndex = 0;
    uint32_t mask = 0;
    std::vector<float> buffer;
};
} // namespace exl::dsp
