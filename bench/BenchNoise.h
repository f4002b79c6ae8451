#pragma once

// The input every benchmark feeds, plain C++ so that the hosted benchmark, which does not link
// the engine, feeds the same samples.

#include <cstddef>
#include <random>
#include <vector>

namespace qvl::bench
{
// A fixed, looped noise signal at about -12 dBFS.
inline const std::vector<float>& noise()
{
    static const std::vector<float> samples = [] {
        std::vector<float> s (1 << 16);
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> distribution (-0.25f, 0.25f);
        for (auto& x : s)
            x = distribution (random);
        return s;
    }();
    return samples;
}

// The next stretch of noise for one voice: voices read at different offsets, and every
// stretch is contiguous, so refilling a block costs one copy.
inline const float* noiseAt (int block, int voice, int numSamples)
{
    const auto& source = noise();
    const auto span = source.size() - (size_t) numSamples;
    return source.data() + ((size_t) block * (size_t) numSamples + (size_t) voice * 997u) % span;
}
} // namespace qvl::bench
