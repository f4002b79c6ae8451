/*
 * Test fixtures for effect code: a pair of parameter directors searched by identifier, voice
 * buffers and vector spaces of a chosen size, and checks on samples. A test builds Directors and
 * hands get() to an effect's Parameters, which register their specs there. It then drives values
 * through set(), which calls each spec's value callback as a block start would. Spaces and
 * setUpVoices give the voice count and block length the processors read, and allFinite, peakOf,
 * hashNoise and relativelyNear feed or judge the samples.
 */
#pragma once

// Helpers shared by the tests of the effects and the filter kit.

#include "dsp/modulation/ModulatorIds.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "dsp/kit/VoiceBuffers.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterDirector.h"
#include "tests/common/SampleHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace qvl::effecttest
{
// The rates a test sweeps when it must hold at every rate; the band-design test of the filter kit
// runs each of them.
constexpr double testSampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

// The two directors an effect's Parameters register into. get() hands both over by reference, so
// the specs added there are the ones floatSpec, choiceSpec and set later search.
struct Directors
{
    ParameterDirector visible;
    ParameterDirector hidden;

    ParameterDirectors get() noexcept { return { visible, hidden }; }

    // Searches the visible floats, then the hidden ones. On a miss it records a test failure and
    // appends a new default spec to the visible list, so the caller still gets a usable reference
    // and the test carries on.
    exl::FloatParameterSpec& floatSpec (const juce::String& identifier)
    {
        for (auto& spec : visible.floats)
            if (spec.identifier.toString() == identifier)
                return spec;
        for (auto& spec : hidden.floats)
            if (spec.identifier.toString() == identifier)
                return spec;
        ADD_FAILURE() << "no float parameter " << identifier;
        return visible.floats.emplace_back();
    }

    // Only the visible choices are searched; a miss is handled as in floatSpec.
    exl::ChoiceParameterSpec& choiceSpec (const juce::String& identifier)
    {
        for (auto& spec : visible.choices)
            if (spec.identifier.toString() == identifier)
                return spec;
        ADD_FAILURE() << "no choice parameter " << identifier;
        return visible.choices.emplace_back();
    }

    // What the block-start dispatch does: the callback with the de-normalised value.
    void set (const juce::String& identifier, float value)
    {
        // The search order is visible floats, hidden floats, then visible choices, and the first
        // match takes the value unchanged. Callers therefore pass plain values such as a type
        // index, or a section count minus one.
        for (auto& spec : visible.floats)
            if (spec.identifier.toString() == identifier)
                return spec.valueCallback (value);
        for (auto& spec : hidden.floats)
            if (spec.identifier.toString() == identifier)
                return spec.valueCallback (value);
        for (auto& spec : visible.choices)
            if (spec.identifier.toString() == identifier)
                return spec.valueCallback (value);
        ADD_FAILURE() << "no parameter " << identifier;
    }
};

inline juce::StringArray identifiersOf (const std::deque<exl::FloatParameterSpec>& specs)
{
    juce::StringArray ids;
    for (const auto& spec : specs)
        ids.add (spec.identifier.toString());
    return ids;
}

inline juce::StringArray identifiersOf (const std::deque<exl::ChoiceParameterSpec>& specs)
{
    juce::StringArray ids;
    for (const auto& spec : specs)
        ids.add (spec.identifier.toString());
    return ids;
}

// The six modulation-amount identifiers of a DspParameter, in table order.
inline juce::StringArray depthIdentifiers (const juce::String& base)
{
    juce::StringArray ids;
    // Each identifier is base, then "_Effect_", then the source's name, built from its pointer and
    // length rather than from a terminated string.
    for (const auto& source : polyModulatorNames)
        ids.add (base + "_Effect_" + juce::String (source.name, source.length));
    return ids;
}

// The text a float parameter shows for a value.
inline juce::String textOf (const exl::FloatParameterSpec& spec, float value)
{
    // Builds a throwaway Parameter from the spec's own fields, with the remaining arguments fixed
    // as shown. Its only use is to call valueToText, which needs a parameter, without going
    // through a director.
    const exl::Parameter parameter (spec.identifier, spec.name, spec.shortName, spec.label, spec.range, spec.defaultValue, {}, {}, {}, 1);
    return spec.valueToText (parameter, value);
}

// Three vector spaces with every voice at the origin, and the given voice count.
struct Spaces
{
    // Handed out as one array through get(); only voiceCount is set, so every voice keeps the
    // default position.
    VectorSpaceProcessor spaces[3];

    explicit Spaces (int voiceCount)
    {
        for (auto& space : spaces)
            space.voiceCount = (uint64_t) voiceCount;
    }

    const VectorSpaceProcessor* get() const noexcept { return spaces; }
};

// Reserves room for the length first, then sets the voice count and length; makeBuffers returns
// buffers set up in this way.
inline void setUpVoices (VoiceBuffers& buffers, int numVoices, int length)
{
    buffers.reserve (length);
    buffers.setNumVoices (numVoices);
    buffers.setLength (length);
}

inline VoiceBuffers makeBuffers (int numVoices, int length)
{
    VoiceBuffers buffers;
    setUpVoices (buffers, numVoices, length);
    return buffers;
}

inline bool allFinite (const float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

inline float peakOf (const float* samples, int numSamples)
{
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

// Noise in -1..1 from a hash of the index and seed: no state and no library maths, so that
// every build (and every compiler) has the same samples.
inline float hashNoise (int64_t index, uint64_t seed = 0) noexcept
{
    auto z = (uint64_t) index * 0x9e3779b97f4a7c15ull + seed * 0xd1b54a32d192ed03ull + 0x632be59bd9b4e019ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 32 bits are read as a signed integer and scaled by 2^-31, so the range is [-1, 1):
    // 0x80000000 gives -1.0, and 0x7fffffff gives just under 1.
    return (float) (int32_t) (uint32_t) (z >> 32) * (1.0f / 2147483648.0f);
}

using quorvel::test::SampleHash;

inline ::testing::AssertionResult relativelyNear (double actual, double expected, double tolerance)
{
    // The bound is relative to the expected value, with a floor of 1e-12 so that an expected zero
    // still has a limit. For example, expected 2.0 at tolerance 1e-7 allows a difference of 2e-7,
    // while expected 0 allows only 1e-19.
    const auto scale = std::max (std::abs (expected), 1e-12);
    if (std::abs (actual - expected) <= tolerance * scale)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << juce::String (actual, 12) << " expected " << juce::String (expected, 12);
}
} // namespace qvl::effecttest
