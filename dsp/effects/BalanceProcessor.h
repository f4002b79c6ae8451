#pragma once

#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/kit/VoiceBuffers.h"

#include <array>
#include <cstdint>

namespace qvl
{
struct VectorSpaceProcessor;

// The balance effect: per-voice gain and a linear pan law that depends on the channel the
// object serves (channel 0 left, every other channel right).
class BalanceProcessor : public IEffectProcessor
{
public:
    // Gain value that stands for unity.
    static constexpr float unityGain = 0.8f;

    void prepare (double) override {}
    void process (VoiceBuffers& voices) override;

    // The loop body of process for one voice (also for the block callback's inline loop).
    void processVoice (int voice, float* samples, int numSamples) const noexcept;

    // The pan factor of this object's side for a pan position -1..1.
    float panFactor (float pan) const noexcept;
    static float leftFactor (float pan) noexcept;
    static float rightFactor (float pan) noexcept;

    void setChannel (uint32_t newChannel) noexcept { channel = newChannel; }
    uint32_t getChannel() const noexcept { return channel; }

    std::array<float, maxVoices> pan {};
    std::array<float, maxVoices> gain {};

    // The parameter set of one slot: Pan, then Gain.
    struct Parameters
    {
        Parameters (int slot, ParameterDirectors directors);

        // Per chunk, before process: per-voice pan (2 x value - 1) and gain from the three
        // vector spaces (a pointer to the first) into the voices below the first space's
        // voice count of instances 0 .. instanceCount - 1.
        void update (const VectorSpaceProcessor* spaces) noexcept;
        // The same with the voice count given (limited to 0..16).
        void update (const VectorSpaceProcessor* spaces, int voiceCount) noexcept;

        // Links the set to the slot's first object and the number in use (message thread, no
        // block running); the objects in use take the set's current choice settings.
        void setInstances (BalanceProcessor* first, int count) noexcept;

        DspParameter pan;
        DspParameter gain;
        BalanceProcessor* instances = nullptr;
        size_t instanceCount = 0;

        Parameters (const Parameters&) = delete;
        Parameters& operator= (const Parameters&) = delete;
    };

private:
    uint32_t channel = 0;
};
} // namespace qvl
