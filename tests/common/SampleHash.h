#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorvel::test
{
// FNV-1a over the samples' bit patterns, every NaN counted as one pattern (which NaN an
// operation gives may differ between compilers): equal hashes mean the same output.
class SampleHash
{
public:
    void add (const float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            uint32_t bits = 0x7fc00000u;
            if (! std::isnan (samples[i]))
                std::memcpy (&bits, samples + i, sizeof (bits));

            for (int b = 0; b < 4; ++b)
            {
                value ^= (bits >> (8 * b)) & 0xffu;
                value *= 0x100000001b3ull;
            }
        }
    }

    uint64_t get() const noexcept { return value; }

private:
    uint64_t value = 0xcbf29ce484222325ull;
};
} // namespace quorvel::test
