#pragma once

#include "dsp/effects/EffectParameterSet.h"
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
    class Parameters : public EffectParameterSet<Parameters, BalanceProcessor>
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        DspParameter pan;
        DspParameter gain;

    private:
        friend EffectParameterSet;
        // Pan as 2 x value - 1.
        void writeVoices (int voiceCount) noexcept;
    };

private:
    uint32_t channel = 0;
};
} // namespace qvl
