#pragma once

#include "dsp/effects/DelayProcessor.h"

namespace qvl
{
// Per-voice delay lines cross-fed through a Hadamard matrix, so that every voice's echo
// spreads over all voices. Voices, sizing and parameters work as the delay's; time changes
// always glide over 4 ms.
class DiffuserProcessor : public IEffectProcessor
{
public:
    class Parameters
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        // Message thread, no block running.
        void setInstances (DiffuserProcessor* first, int count) noexcept;

        // Once per chunk: computes the per-voice values and writes voices 0 .. voiceCount - 1
        // of every object in use.
        void update (const VectorSpaceProcessor spaces[3], int voiceCount) noexcept;

        const DspParameter& getDelayTime() const noexcept { return delayTime; }
        const DspParameter& getFeedback() const noexcept { return feedback; }
        const DspParameter& getMix() const noexcept { return mix; }

    private:
        DspParameter delayTime;
        DspParameter feedback;
        DspParameter mix;
        DiffuserProcessor* instances = nullptr;
        int instanceCount = 0;
    };

    void prepare (double sampleRate) override;
    void process (VoiceBuffers& buffers) override;

    DelayProcessor::VoiceBank& getVoices() noexcept { return voices; }
    const DelayProcessor::VoiceBank& getVoices() const noexcept { return voices; }

private:
    DelayProcessor::VoiceBank voices;
};
} // namespace qvl
