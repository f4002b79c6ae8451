#pragma once

#include "BenchNoise.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "dsp/kit/VoiceBuffers.h"
#include "parameters/ParameterDirector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

namespace qvl::bench
{
constexpr int numVoices = 16;
constexpr int blockSize = 128;
constexpr double sampleRate = 48000.0;
constexpr int voiceSamplesPerBlock = numVoices * blockSize;

// The two directors an effect's parameter set declares into, driven the way the block-start
// dispatch drives them: every callback once with its default, then whatever a case changes.
struct Directors
{
    ParameterDirector visible;
    ParameterDirector hidden;

    ParameterDirectors get() noexcept { return { visible, hidden }; }

    void dispatchDefaults()
    {
        for (auto* director : { &visible, &hidden })
        {
            for (auto& spec : director->floats)
                if (spec.valueCallback)
                    spec.valueCallback (spec.defaultValue);
            for (auto& spec : director->choices)
                if (spec.valueCallback)
                    spec.valueCallback ((float) spec.defaultIndex);
        }
    }

    // Plain value: the choice index as a float, a float parameter's own range.
    void set (const juce::String& identifier, float value)
    {
        for (auto* director : { &visible, &hidden })
        {
            for (auto& spec : director->floats)
                if (spec.identifier.toString() == identifier)
                    return spec.valueCallback (value);
            for (auto& spec : director->choices)
                if (spec.identifier.toString() == identifier)
                    return spec.valueCallback (value);
        }
        jassertfalse;
    }
};

// Three vector spaces of 16 voices with their transforms off.
struct Spaces
{
    std::array<VectorSpaceProcessor, 3> spaces {};

    Spaces()
    {
        for (auto& space : spaces)
        {
            space.voiceCount = (uint64_t) numVoices;
            space.update();
        }
    }

    const VectorSpaceProcessor* data() const noexcept { return spaces.data(); }
};

inline void fillVoices (VoiceBuffers& voices, int block)
{
    voices.setLength (blockSize);
    for (int v = 0; v < voices.size(); ++v)
        std::copy_n (noiseAt (block, v, blockSize), blockSize, voices[v]);
}

inline void fillVoices (std::vector<std::vector<float>>& voices, int block)
{
    for (size_t v = 0; v < voices.size(); ++v)
        std::copy_n (noiseAt (block, (int) v, (int) voices[v].size()), voices[v].size(), voices[v].data());
}

// Nanoseconds per voice-sample, from the time of one iteration that processed one block of
// every voice on one channel.
inline void setVoiceSampleCounter (benchmark::State& state, int voiceSamplesPerIteration = voiceSamplesPerBlock)
{
    state.counters["ns_per_voice_sample"] = benchmark::Counter ((double) voiceSamplesPerIteration * 1.0e-9,
                                                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace qvl::bench
