#pragma once

#include "dsp/effects/EffectParameterSet.h"
#include "dsp/kit/FilterKit.h"
#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/kit/VoiceBuffers.h"

#include <array>
#include <memory>
#include <vector>

namespace exl::dsp
{
// A cascade of 1 to 4 identical second-order allpass sections.
class AllpassFilter
{
public:
    static constexpr int maxStages = 4;
    // The float 0.70710677 widened: the Q of every stage.
    static constexpr double q = 0.7071067690849304;

    // Reserves room for the four stages, so that an Order change never allocates afterwards
    // (message thread). Filters never reserved hold no memory of their own.
    void reserveStages();

    // Stores fs and gives every stage the 5 ms glide (no glide under way afterwards).
    void setSampleRate (double sampleRate) noexcept;

    // Resizes the cascade to n stages (limited to 0..4). Kept stages keep their state; new
    // stages start from silence with the 5 ms glide of the current rate and with the
    // coefficients (and glide) of the first stage, so all stages always carry the same
    // coefficients; the first stage ever made takes its first coefficients at once.
    void setStageCount (int numStages) noexcept;

    // Loads one biquad into every stage. A biquad that yields a
    // non-finite coefficient is refused and the stages keep their targets.
    bool setCoefficients (const Biquad& biquad) noexcept;
    // The same with the coefficients computed from it already (and known to be finite).
    // `load` carries a stage as it was before and after a load of this biquad elsewhere
    // (another stage, another channel's filter of the voice): a stage equal to that before
    // takes that after instead of repeating the work.
    struct Load
    {
        FilterStage before, after;
        bool made = false;
    };
    void setCoefficients (const Biquad& biquad, const StateVariableCoefficients& coefficients, Load& load) noexcept;

    // The allpass biquad (Q = 1/sqrt 2) for a centre frequency, with the
    // frequency limited to 0 .. 0.45 fs.
    static Biquad design (double frequency, double sampleRate) noexcept;

    float process (float x) noexcept;
    void process (float* samples, int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getNumStages() const noexcept { return (int) stages.size(); }
    const std::vector<FilterStage>& getStages() const noexcept { return stages; }
    std::vector<FilterStage>& getStages() noexcept { return stages; }

private:
    double sampleRate = 0.0;
    std::vector<FilterStage> stages;
};
} // namespace exl::dsp

namespace qvl
{
struct VectorSpaceProcessor;

// Order index as a float (0..3) -> number of stages (1..4), rounded to the nearest index.
int allpassStageCountForValue (float value) noexcept;

// The allpass effect: one AllpassFilter per voice. While blocks run, the voices' stages are
// held in lanes across blocks (moved in and out only when the voice count, the order, the rate
// or an outside look at a filter needs it), and new designs go straight into the lanes.
class AllpassProcessor : public IEffectProcessor
{
public:
    void prepare (double sampleRate) override;
    void process (VoiceBuffers& voices) override;

    // The voice's filter, up to date: the voices held in lanes are put back first (a reference
    // is current until the next process or load).
    exl::dsp::AllpassFilter& getFilter (int voice) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    // Every voice's stage count (AllpassFilter::setStageCount).
    void setStageCount (int numStages) noexcept;
    // Voices 0 .. numVoices - 1 get numStages stages and, where finite, their design. Loading
    // the same generation of the same designs again finds every stage holding its biquad
    // already, and is skipped.
    // With `alike`, an object whose lanes held the same coefficients as these before it took the
    // same load: its result is copied instead of computed again.
    void loadDesigns (const exl::dsp::LaneDesigns& designs, int numVoices, int numStages, const AllpassProcessor* alike = nullptr) noexcept;
    // Whether both hold their voices in lanes with the same coefficients, bit for bit.
    bool holdsLanesAlike (const AllpassProcessor& other) const noexcept;

    // The parameter set of one slot: Cutoff, then Order.
    class Parameters : public EffectParameterSet<Parameters, AllpassProcessor>
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        ParameterId orderId;
        // The stage count of the last Order value (1 until the first dispatch).
        int stageCount = 1;
        DspParameter cutoff;

    private:
        friend EffectParameterSet;
        // Objects that came into use after the last Order change get the stage count here too.
        void writeVoices (int voiceCount) noexcept;
        void applySettings() noexcept;

        // Each voice's last design: a settled cutoff costs no design per block and a moving
        // one a single design for all channels.
        struct Design
        {
            float value = 0.0f;
            double sampleRate = 0.0;
            bool made = false;
        };
        std::array<Design, maxVoices> designs;
        exl::dsp::LaneDesigns laneDesigns;
    };

private:
    void putBackLanes() noexcept;
    void pointAtStages (std::vector<exl::dsp::FilterStage>** cascades, int numVoices) noexcept;

    std::array<exl::dsp::AllpassFilter, maxVoices> voices;
    double sampleRate = 0.0;

    // The designs last loaded; forgotten whenever stages may have changed otherwise.
    struct Loaded
    {
        const exl::dsp::LaneDesigns* designs = nullptr;
        uint64_t generation = 0;
        int numVoices = 0;
        int numStages = 0;
    } loaded;
    // Made by the first prepare: only the objects of the channels in use hold lanes.
    std::unique_ptr<exl::dsp::CascadeLanes> lanes;
};
} // namespace qvl
