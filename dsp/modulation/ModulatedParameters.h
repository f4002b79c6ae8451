#pragma once

#include "dsp/modulation/ModulatorIds.h"
#include "parameters/ParameterDirector.h"
#include "parameters/ParameterId.h"

#include <array>

namespace qvl
{
struct VectorSpaceProcessor;

// A continuous effect parameter: its base value plus one amount per poly source give one
// value per voice. Its value callbacks capture its address: construct it in place, never
// copy or move it.
class DspParameter
{
public:
    DspParameter (ParameterDirectors directors,
                  const ParameterId& id,
                  float defaultValue,
                  const exl::ValueToTextFunction& valueToText,
                  const exl::TextToValueFunction& textToValue = {});

    // Refills the per-voice values from the output points of the three vector spaces.
    void computeModulatedValues (const VectorSpaceProcessor spaces[3]) noexcept;

    float getBaseValue() const noexcept { return baseValue; }
    float getDepth (int polySource) const noexcept { return depths[(size_t) polySource]; }
    float getVoiceValue (int voice) const noexcept { return voiceValues[(size_t) voice]; }
    const std::array<float, maxVoices>& getVoiceValues() const noexcept { return voiceValues; }

    DspParameter (const DspParameter&) = delete;
    DspParameter& operator= (const DspParameter&) = delete;

private:
    float baseValue = 0.0f;
    std::array<float, numPolyModulators> depths {};
    std::array<float, maxVoices> voiceValues {};
    // Whether any amount is not zero; without one every voice has the base value.
    bool modulated = false;
};

// An LFO or transform parameter: its base value plus one amount per mono source give one
// value for all voices. Constructed in place like DspParameter.
class ModulatedParameter
{
public:
    ModulatedParameter (ParameterDirectors directors,
                        const ParameterId& id,
                        float defaultValue,
                        const exl::ValueToTextFunction& valueToText,
                        const exl::TextToValueFunction& textToValue = {});

    // The modulated value in -1..1 for the ten current mono source values.
    float getModulatedValue (const float (&monoValues)[numMonoModulators]) const noexcept;

    float getBaseValue() const noexcept { return baseValue; }
    float getDepth (int monoSource) const noexcept { return depths[(size_t) monoSource]; }

    ModulatedParameter (const ModulatedParameter&) = delete;
    ModulatedParameter& operator= (const ModulatedParameter&) = delete;

private:
    std::array<float, numMonoModulators> depths {};
    float baseValue = 0.0f;
    // Whether any amount is not zero; without one the value is the base.
    bool modulated = false;
};
} // namespace qvl
