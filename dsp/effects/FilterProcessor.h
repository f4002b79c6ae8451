#pragma once

#include "dsp/kit/FilterKit.h"
#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/kit/VoiceBuffers.h"

#include <array>
#include <memory>

namespace qvl
{
struct VectorSpaceProcessor;

// The filter type index, in the order of the choice.
enum class FilterTypeId : int
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2,
    BandStop = 3
};

// Type index as a float -> 0..3, rounded to the nearest index.
int filterTypeForValue (float value) noexcept;
// Order index as a float (0 = 12 dB/octave, 1 = 24 dB/octave) -> sections, 1 or 2.
int filterSectionsForValue (float value) noexcept;

// The filter effect: one Butterworth cascade of one or two sections per voice.
class FilterProcessor : public IEffectProcessor
{
public:
    using VoiceFilter = exl::dsp::StateVariableFilterProcessor<exl::dsp::ButterFilter>;

    // The float 0.70710677 widened: the q of every design.
    static constexpr double designQ = (double) 0.70710677f;
    static constexpr int maxSections = 2;

    // Makes the 16 voice filters (48000 Hz, low pass, one section, room for two).
    FilterProcessor();
    ~FilterProcessor() override;

    void prepare (double sampleRate) override;
    void process (VoiceBuffers& voices) override;

    exl::dsp::ButterFilter& getFilter (int voice) noexcept { return voices[(size_t) voice]->getFilter(); }
    const exl::dsp::ButterFilter& getFilter (int voice) const noexcept { return voices[(size_t) voice]->getFilter(); }

    // Designs one voice from its normalised cutoff: 20 + 19980^sqrt(c) Hz (20 Hz at 0), q 1/sqrt 2.
    void designVoice (int voice, float normalisedCutoff) noexcept;

    // The parameter set of one slot: Cutoff, then Type and Order.
    struct Parameters
    {
        Parameters (int slot, ParameterDirectors directors);

        // Per chunk, before process: the per-voice cutoffs from the three vector spaces (a
        // pointer to the first) redesign the voices below the first space's voice count of
        // instances 0 .. instanceCount - 1. Instances that came into use after the last Type
        // or Order change get the current type and order here.
        void update (const VectorSpaceProcessor* spaces) noexcept;
        // The same with the voice count given (limited to 0..16).
        void update (const VectorSpaceProcessor* spaces, int voiceCount) noexcept;

        // Links the set to the slot's first object and the number in use (message thread, no
        // block running); the objects in use take the set's current choice settings.
        void setInstances (FilterProcessor* first, int count) noexcept;

        // Value callbacks: the choice index as a float.
        void setType (float value) noexcept;
        void setOrder (float value) noexcept;

        ParameterId type;
        ParameterId order;
        DspParameter cutoff;
        FilterProcessor* instances = nullptr;
        size_t instanceCount = 0;
        // The last dispatched settings (low pass, one section until the first dispatch).
        int typeIndex = 0;
        int sections = 1;

        Parameters (const Parameters&) = delete;
        Parameters& operator= (const Parameters&) = delete;
    };

private:
    std::array<std::unique_ptr<VoiceFilter>, maxVoices> voices;
};
} // namespace qvl
