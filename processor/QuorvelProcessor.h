#pragma once

#include "dsp/effects/AllpassProcessor.h"
#include "dsp/effects/BalanceProcessor.h"
#include "dsp/effects/DelayProcessor.h"
#include "dsp/effects/DiffuserProcessor.h"
#include "dsp/effects/DistortionProcessor.h"
#include "dsp/effects/FilterProcessor.h"
#include "dsp/kit/VoiceBuffers.h"
#include "parameters/ParameterDirector.h"

#include <array>
#include <cstdint>

namespace qvl
{
struct VectorSpaceProcessor;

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

// One effect type's objects: slot × channel.
template <typename Effect>
using EffectObjects = std::array<std::array<Effect, maxChannels>, numSlots>;

// One effect type's parameter sets, one per slot, built in place in slot order.
template <typename Effect>
struct EffectParameters
{
    explicit EffectParameters (ParameterDirectors directors)
        : slots { typename Effect::Parameters { 0, directors },
                  typename Effect::Parameters { 1, directors },
                  typename Effect::Parameters { 2, directors } }
    {
    }

    std::array<typename Effect::Parameters, numSlots> slots;
};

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
    void setVoiceCount (int numVoices) noexcept { voiceBuffers.setNumVoices (numVoices); }

    // Brings the slot's per-voice values up to date, once per chunk.
    void updateSlot (int slot, const VectorSpaceProcessor spaces[3], int voiceCount) noexcept;
    // Runs the channel's object of the slot's current type over the voices, in place.
    void processSlot (int slot, int channel, VoiceBuffers& voices) noexcept;

    static juce::StringArray getProcessorTypeChoices();

private:
    template <typename Visitor>
    void forEachType (Visitor&& visitor);

    std::array<int64_t, numSlots> slotTypes {};
    VoiceBuffers voiceBuffers;

    // Objects of every type first, then the parameter sets in the same type order: the
    // sets' order of declaration is the host's order of the effect parameters.
    EffectObjects<AllpassProcessor> allpassProcessors;
    EffectObjects<BalanceProcessor> balanceProcessors;
    EffectObjects<DelayProcessor> delayProcessors;
    EffectObjects<DiffuserProcessor> diffuserProcessors;
    EffectObjects<DistortionProcessor> distortionProcessors;
    EffectObjects<FilterProcessor> filterProcessors;

    EffectParameters<AllpassProcessor> allpassParameters;
    EffectParameters<BalanceProcessor> balanceParameters;
    EffectParameters<DelayProcessor> delayParameters;
    EffectParameters<DiffuserProcessor> diffuserParameters;
    EffectParameters<DistortionProcessor> distortionParameters;
    EffectParameters<FilterProcessor> filterParameters;

    float mix = 1.0f;
    int instanceCount = 0;
};
} // namespace qvl
