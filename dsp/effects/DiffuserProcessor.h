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
    // The parameter set of one slot: DelayTime, Feedback, then Mix, taken by the voices as
    // the delay's are.
    using Parameters = VoiceBankParameters<DiffuserProcessor>;
    static VoiceBankWords getParameterWords();

    void prepare (double sampleRate) override;
    void process (VoiceBuffers& buffers) override;

    DelayProcessor::VoiceBank& getVoices() noexcept { return voices; }
    const DelayProcessor::VoiceBank& getVoices() const noexcept { return voices; }

private:
    DelayProcessor::VoiceBank voices;
};
} // namespace qvl
