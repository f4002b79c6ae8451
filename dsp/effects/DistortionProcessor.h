#pragma once

#include "dsp/effects/EffectParameterSet.h"
#include "dsp/kit/VoiceBuffers.h"

#include <array>
#include <cstdint>
#include <memory>

namespace qvl
{
struct VectorSpaceProcessor;

enum class DistortionTypeId : int
{
    BitCrush = 0,
    SampleAndHold = 1,
    SoftClip = 2,
    HardClip = 3,
    Sine = 4,
    Rectify = 5
};

constexpr int numDistortionTypes = 6;

// The type names, in index order ("Bitcrush", "SampleAndHold", ...).
extern const char* const distortionTypeNames[numDistortionTypes];

// Level compensation over the amount, 101 entries at steps of 0.01.
using GainTable = std::array<float, 101>;
extern const GainTable sineGainTable;
extern const GainTable rectifyGainTable;

// The table of a type index: the sine and rectify tables for 4 and 5, null for the others.
const GainTable* getGainTable (int typeId) noexcept;

// G(d): linear interpolation between the entries around 100 x d (one fused multiply-add,
// never beyond the upper entry). The amount is clamped to 0..1 first (NaN gives 0).
float gainCompensation (const GainTable& table, float amount) noexcept;
float gainCompensation (int typeId, float amount) noexcept;

// One distortion curve of one voice. Rewrites the samples in place as
// x (1 - mix) + f(x) mix, with amount and mix clamped to 0..1 (NaN gives 0).
class IDistortionType
{
public:
    virtual ~IDistortionType() = default;
    virtual void process (float* samples, int numSamples, float amount, float mix) noexcept = 0;
};

class BitCrush final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;

    // Takes the step of an amount worked out by another voice's object (the same voice of
    // another channel), so that the next process at that amount skips the work.
    void takeStepOf (const BitCrush& other) noexcept
    {
        steppedAmount = other.steppedAmount;
        step = other.step;
        inverse = other.inverse;
    }

    // Works out the step for the amount unless it is the last one (clamped to 0..1 as
    // process's, NaN to 0, so that equality finds a repeat); true when it did. In line: most
    // blocks repeat the amount.
    bool setAmount (float amount) noexcept
    {
        const auto d = amount > 0.0f ? (amount < 1.0f ? amount : 1.0f) : 0.0f;
        if (d == steppedAmount)
            return false;
        setStep (d);
        return true;
    }

private:
    void setStep (float clampedAmount) noexcept;

    // The step of the last amount: amounts mostly stay from block to block, and the step
    // costs a power and two divisions.
    float steppedAmount = 0.0f;
    float step = 1.0f / 64.0f;
    float inverse = 64.0f;
};

class SampleAndHold final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;

    float heldValue = 0.0f;
    int32_t counter = 0;
};

class SoftClip final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;
};

class HardClip final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;
};

class Sine final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;
};

class Rectify final : public IDistortionType
{
public:
    void process (float* samples, int numSamples, float amount, float mix) noexcept override;
};

// Type value as a float -> index 0..5, rounded to the nearest index; false for a value that
// is no known index (outside -0.5 .. 5.5, or NaN).
bool distortionTypeForValue (float value, int& typeIndex) noexcept;

// The distortion effect: ready-made objects of all six types for all 16 voices; choosing a
// type only switches which set is active.
class DistortionProcessor : public IEffectProcessor
{
public:
    using TypeSet = std::array<std::unique_ptr<IDistortionType>, maxVoices>;

    // Builds the six sets in index order; bit crush is active; amounts and mixes 0.
    DistortionProcessor();

    void prepare (double) override {}
    void process (VoiceBuffers& voices) override;

    // The loop body of process for one voice (also for the block callback's inline loop).
    void processVoice (int voice, float* samples, int numSamples) noexcept;

    // Selects a type for all voices; an unknown index is ignored (returns false).
    bool setType (int typeIndex) noexcept;
    int getType() const noexcept { return activeType; }

    IDistortionType* getTypeInstance (int typeIndex, int voice) noexcept;

    // The parameter set of one slot: Amount, Mix, then Type.
    class Parameters : public EffectParameterSet<Parameters, DistortionProcessor>
    {
    public:
        Parameters (int slot, ParameterDirectors directors);

        DspParameter amount;
        DspParameter mix;
        ParameterId type;
        // The last dispatched type (bit crush until the first dispatch).
        int typeIndex = 0;

    private:
        static juce::StringArray getTypeTexts();

        friend EffectParameterSet;
        // Objects that came into use after the last Type change get the type here too.
        void writeVoices (int voiceCount) noexcept;
        void applySettings() noexcept;
    };

    std::array<float, maxVoices> amount {};
    std::array<float, maxVoices> mix {};

private:
    // A fixed table instead of a hash map: selecting never inserts or allocates.
    std::array<TypeSet, numDistortionTypes> typeInstances;
    int activeType = 0;
};
} // namespace qvl
