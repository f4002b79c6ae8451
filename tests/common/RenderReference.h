#pragma once

// What the reference renders share, whether they run through the built plug-in or the
// processor: the input, the block patterns, the parameter change part-way and the hash.
// Plain C++ and JUCE's audio buffer only, so both test programs can include it.

#include <juce_audio_basics/juce_audio_basics.h>

#include "SampleHash.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::test::reference
{
enum class Preset
{
    starter,
    init,
    worst
};

inline const char* presetName (Preset preset)
{
    switch (preset)
    {
        case Preset::starter: return "starter";
        case Preset::init: return "init";
        case Preset::worst: return "worst";
    }
    return "";
}

// The worst case: 16 voices, an allpass of four stages in every slot (normalised values).
struct ParameterValue
{
    const char* identifier;
    float normalisedValue;
};

inline const std::vector<ParameterValue>& worstCaseValues()
{
    static const std::vector<ParameterValue> values {
        { "VoiceCount", 1.0f },
        { "ProcessorType1", 1.0f / 6.0f },
        { "ProcessorType2", 1.0f / 6.0f },
        { "ProcessorType3", 1.0f / 6.0f },
        { "AllpassOrder0_Effect", 1.0f },
        { "AllpassOrder1_Effect", 1.0f },
        { "AllpassOrder2_Effect", 1.0f },
    };
    return values;
}

// Set a third of the way through every render, so that the block-start dispatch and the
// glides a change starts are part of what is compared.
inline const std::vector<ParameterValue>& laterChanges()
{
    static const std::vector<ParameterValue> values {
        { "Mix", 0.75f },
        { "AllpassCutoff0_Effect", 0.3f },
        { "FilterCutoff2_Effect", 0.4f },
    };
    return values;
}

// Hash-based noise (no state, no library maths, so every build computes the same samples)
// plus a triangle per channel, about -12 dBFS, with a stretch loud enough for the output
// stage to reduce the gain.
inline float inputSample (int channel, int64_t index, int64_t length)
{
    auto z = (uint64_t) index * 16u + (uint64_t) channel + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    const auto noise = (float) (int32_t) (uint32_t) (z >> 32) * (0.2f / 2147483648.0f);

    const auto period = (int64_t) (150 + 37 * channel);
    const auto phase = (float) (index % period) / (float) period;
    const auto triangle = 0.3f * (4.0f * std::abs (phase - 0.5f) - 1.0f);

    const auto loud = index >= length * 11 / 20 && index < length * 15 / 20;
    return (noise + triangle) * (loud ? 8.0f : 1.0f);
}

// Block lengths: one fixed size, or (0) a varied sequence of at most 512 samples, as hosts
// send around loop points and automation.
inline int blockLength (int pattern, int blockIndex)
{
    static constexpr int varied[] = { 1, 64, 500, 13, 512, 256, 7, 333, 128, 90 };
    return pattern > 0 ? pattern : varied[blockIndex % (int) std::size (varied)];
}

inline int maximumBlockLength (int pattern)
{
    return pattern > 0 ? pattern : 512;
}

inline std::string patternName (int pattern)
{
    return pattern > 0 ? std::to_string (pattern) : "varied";
}

// Equal hashes mean bit-identical output.
class Hash
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            samples.add (buffer.getReadPointer (ch), numSamples);
    }

    uint64_t get() const noexcept { return samples.get(); }

private:
    SampleHash samples;
};

struct Case
{
    Preset preset;
    double sampleRate;
    int pattern;

    std::string name() const
    {
        return std::string (presetName (preset)) + "/" + std::to_string ((int) sampleRate) + "/" + patternName (pattern);
    }
};

struct ExpectedHash
{
    const char* name;
    uint64_t hash;
};

inline const uint64_t* findExpected (const std::vector<ExpectedHash>& table, const std::string& name)
{
    for (const auto& entry : table)
        if (name == entry.name)
            return &entry.hash;
    return nullptr;
}

// The table line a changed render would need, printed with every mismatch.
inline std::string tableLine (const std::string& name, uint64_t hash)
{
    char text[96];
    std::snprintf (text, sizeof (text), "{ \"%s\", 0x%016llxull },", name.c_str(), (unsigned long long) hash);
    return text;
}

// Half a second of audio, in whatever block pattern: `process` handles one block of the
// buffer, `changeParameters` is called once before the first block that starts a third of
// the way in or later.
template <typename Process, typename ChangeParameters>
uint64_t render (int numChannels, double sampleRate, int pattern, Process&& process, ChangeParameters&& changeParameters)
{
    const auto length = (int64_t) (sampleRate / 2.0);
    juce::AudioBuffer<float> buffer (numChannels, maximumBlockLength (pattern));
    Hash hash;
    bool changed = false;

    for (int64_t start = 0, blockIndex = 0; start < length; ++blockIndex)
    {
        const auto n = (int) std::min<int64_t> (blockLength (pattern, (int) blockIndex), length - start);

        if (! changed && start >= length / 3)
        {
            changeParameters();
            changed = true;
        }

        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, inputSample (ch, start + i, length));

        process (buffer);
        hash.add (buffer, n);
        start += n;
    }

    return hash.get();
}
} // namespace quorvel::test::reference
