#pragma once

#include "dsp/effects/EffectParameterSet.h"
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
    class Parameters : public EffectParameterSet<Parameters, FilterProcessor>
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        DspParameter cutoff;
        // Each choice with its last dispatched setting (low pass, one section until the first
        // dispatch).
        ParameterId type;
        int typeIndex = 0;
        ParameterId order;
        int sections = 1;

    private:
        friend EffectParameterSet;
        // The per-voice cutoffs redesign the voices; objects that came into use after the
        // last Type or Order change get them here too.
        void writeVoices (int voiceCount) noexcept;
        void applySettings() noexcept;

        // All 16 voice filters of every object in use.
        template <typename Function>
        void forEachVoiceFilter (Function&& function) noexcept
        {
            forEachInstance ([&function] (FilterProcessor& instance)
            {
                for (int v = 0; v < maxVoices; ++v)
                    function (instance.getFilter (v));
            });
        }
    };

private:
    std::array<std::unique_ptr<VoiceFilter>, maxVoices> voices;
};
} // namespace qvl
