#pragma once

#include "dsp/modulation/ModulatorIds.h"

#include <array>
#include <vector>

namespace qvl
{
// One sample buffer per active voice, all of one length. Storage for all 16 voices stays
// allocated; changing the active count or a length within capacity allocates nothing.
class VoiceBuffers
{
public:
    // Reserves every voice for blocks of up to maximumLength samples (message thread).
    void reserve (int maximumLength);

    // Audio thread: allocates only when a length exceeds what was reserved.
    void setNumVoices (int numVoices) noexcept;
    void setLength (int numSamples);

    int size() const noexcept { return numVoices; }
    int getNumVoices() const noexcept { return numVoices; }
    int getLength() const noexcept { return length; }

    float* operator[] (int voice) noexcept { return buffers[(size_t) voice].data(); }
    const float* operator[] (int voice) const noexcept { return buffers[(size_t) voice].data(); }

    // Copies the active voices and the length of another set (allocation-free once reserved).
    void copyFrom (const VoiceBuffers& other);

    // Every active voice := the given samples.
    void fill (const float* samples, int numSamples);

private:
    std::array<std::vector<float>, maxVoices> buffers;
    int numVoices = 0;
    int length = 0;
};

// What every effect processor offers: prepare for a sample rate, process voices in place.
class IEffectProcessor
{
public:
    virtual ~IEffectProcessor() = default;
    virtual void prepare (double sampleRate) = 0;
    virtual void process (VoiceBuffers& voices) = 0;
};
} // namespace qvl
