#pragma once

#include "dsp/VoiceBuffers.h"
#include "parameters/ParameterDirector.h"

#include <array>
#include <cstdint>

namespace qvl
{
enum class ProcessorType : int
{
    None,
    Allpass,
    Balance,
    Delay,
    Diffuser,
    Distortion,
    Filter
};

constexpr int numSlots = 3;
constexpr int maxChannels = 11;
constexpr int numProcessorTypes = 7;

// The effect-slot engine: three slots, the effect objects every slot can use (one per
// type, slot and channel), their parameter sets, the voice buffers and the global mix.
class QuorvelProcessor
{
public:
    explicit QuorvelProcessor (ParameterDirectors directors);
    ~QuorvelProcessor();

    void prepare (int numChannels, double sampleRate, int blockSize);

    int getSlotType (int slot) const noexcept { return (int) slotTypes[(size_t) slot]; }
    float getMix() const noexcept { return mix; }
    int getInstanceCount() const noexcept { return instanceCount; }

    VoiceBuffers& getVoiceBuffers() noexcept { return voiceBuffers; }
    void setVoiceCount (int numVoices) noexcept;

    // Brings the slot's per-voice values up to date for one chunk.
    void updateSlot (int slot, const struct VectorSpaceProcessor spaces[3], int voiceCount) noexcept;
    // Runs the channel's object of the slot's current type over the voices, in place.
    void processSlot (int slot, int channel, VoiceBuffers& voices) noexcept;

    static juce::StringArray getProcessorTypeChoices();

private:
    std::array<int64_t, numSlots> slotTypes {};
    VoiceBuffers voiceBuffers;
    float mix = 1.0f;
    int instanceCount = 0;
};
} // namespace qvl
