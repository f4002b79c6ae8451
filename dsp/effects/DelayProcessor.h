#pragma once

#include "dsp/effects/EffectParameterSet.h"
#include "dsp/kit/DelayLine.h"
#include "dsp/kit/LinearRamp.h"
#include "dsp/kit/VoiceBuffers.h"
#include "parameters/ParameterTextFunctions.h"

#include <array>

namespace qvl
{
// The words of a voice-bank effect's identifiers: the effect's, then Time, Feedback and Mix.
struct VoiceBankWords
{
    const juce::String& effect;
    const juce::String& time;
    const juce::String& feedback;
    const juce::String& mix;
};

// The parameter set of an effect that runs on a DelayProcessor::VoiceBank (the delay and the
// diffuser): Time, Feedback, then Mix, pushed per voice into the voice banks of the objects
// in use.
template <typename Processor>
class VoiceBankParameters : public EffectParameterSet<VoiceBankParameters<Processor>, Processor>
{
public:
    VoiceBankParameters (int slot, ParameterDirectors directors)
        : VoiceBankParameters (slot, directors, Processor::getParameterWords())
    {
    }

    DspParameter time;
    DspParameter feedback;
    DspParameter mix;

private:
    using Base = EffectParameterSet<VoiceBankParameters<Processor>, Processor>;
    friend Base;

    VoiceBankParameters (int slot, ParameterDirectors directors, const VoiceBankWords& words)
        : Base (slot, words.effect),
          time (directors, this->idFor (words.time), 0.5f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText),
          feedback (directors, this->idFor (words.feedback), 0.5f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText),
          mix (directors, this->idFor (words.mix), 0.5f, ParameterTextFunctions::percent, ParameterTextFunctions::percentFromText)
    {
        this->setModulatedParameters ({ &time, &feedback, &mix });
    }

    void writeVoices (int voiceCount) noexcept
    {
        this->forEachInstance ([this, voiceCount] (Processor& instance)
                               { instance.getVoices().setVoiceValues (time, feedback, mix, voiceCount); });
    }
};

// A feedback delay per voice: 1 sample to 50 ms, the time glided, feedback used as given
// (1 repeats without decay).
class DelayProcessor : public IEffectProcessor
{
public:
    struct Voice
    {
        exl::dsp::DelayLine delayLine;
        exl::dsp::LinearRamp delayTime; // in samples
        float feedback = 0.0f;
        float mix = 0.0f;
    };

    // The 16 voices with the sample-rate-dependent delay range; shared with the diffuser.
    class VoiceBank
    {
    public:
        // Sizes every line for 50 ms (keeping what it holds) and sets a 4 ms glide.
        void prepare (double sampleRate);

        // Turns the per-voice values of Time, Feedback and Mix into voices 0 .. voiceCount - 1.
        void setVoiceValues (const DspParameter& time, const DspParameter& feedback, const DspParameter& mix, int voiceCount) noexcept;

        // Delay in samples for a Time value: 1 sample + value × 49 ms.
        float toDelaySamples (float time) const noexcept { return time * delayRangeSamples + minDelaySamples; }

        bool isPrepared() const noexcept { return voices[0].delayLine.getSize() > 0; }
        float getMsPerSample() const noexcept { return msPerSample; }
        float getMaxDelaySamples() const noexcept { return maxDelaySamples; }

        Voice& operator[] (int voice) noexcept { return voices[(size_t) voice]; }
        const Voice& operator[] (int voice) const noexcept { return voices[(size_t) voice]; }

    private:
        float maxDelaySamples = 0.0f;
        float msPerSample = 0.0f;
        float minDelaySamples = 0.0f;
        float delayRangeSamples = 0.0f;
        std::array<Voice, maxVoices> voices;
    };

    // The parameter set of one slot.
    using Parameters = VoiceBankParameters<DelayProcessor>;
    static VoiceBankWords getParameterWords();

    void prepare (double sampleRate) override;
    void process (VoiceBuffers& buffers) override;

    VoiceBank& getVoices() noexcept { return voices; }
    const VoiceBank& getVoices() const noexcept { return voices; }

private:
    VoiceBank voices;
};
} // namespace qvl
