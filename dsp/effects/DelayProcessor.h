#pragma once

#include "dsp/kit/DelayLine.h"
#include "dsp/kit/LinearRamp.h"
#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/kit/VoiceBuffers.h"

#include <array>

namespace qvl
{
struct VectorSpaceProcessor;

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

    // The slot's Time, Feedback and Mix, pushed per voice into the slot's objects in use.
    class Parameters
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        // Message thread, no block running.
        void setInstances (DelayProcessor* first, int count) noexcept;

        // Once per chunk: computes the per-voice values and writes voices 0 .. voiceCount - 1
        // of every object in use.
        void update (const VectorSpaceProcessor spaces[3], int voiceCount) noexcept;

        const DspParameter& getTime() const noexcept { return time; }
        const DspParameter& getFeedback() const noexcept { return feedback; }
        const DspParameter& getMix() const noexcept { return mix; }

    private:
        DspParameter time;
        DspParameter feedback;
        DspParameter mix;
        DelayProcessor* instances = nullptr;
        int instanceCount = 0;
    };

    void prepare (double sampleRate) override;
    void process (VoiceBuffers& buffers) override;

    VoiceBank& getVoices() noexcept { return voices; }
    const VoiceBank& getVoices() const noexcept { return voices; }

private:
    VoiceBank voices;
};
} // namespace qvl
