#include "dsp/modulation/ModulatedParameters.h"

#include "dsp/modulation/VectorSpaceProcessor.h"

namespace qvl
{
namespace
{
const juce::NormalisableRange<float> amountRange (-1.0f, 1.0f, 0.0f, 1.0f);

juce::Identifier amountIdentifier (const ParameterId& target, const ModulatorName& source)
{
    return ParameterId { target.base, target.group, juce::String (source.name, source.length) }.toIdentifier();
}
} // namespace

DspParameter::DspParameter (ParameterDirectors directors,
                           const ParameterId& id,
                           float defaultValue,
                           const exl::ValueToTextFunction& valueToText,
                           const exl::TextToValueFunction& textToValue)
{
    auto& spec = directors.visible.addFloat (id.toIdentifier(), juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), defaultValue);
    spec.name = id.base;
    spec.valueToText = valueToText;
    spec.textToValue = textToValue;
    spec.valueCallback = [this] (float value) { baseValue = value; };

    for (size_t k = 0; k < (size_t) numPolyModulators; ++k)
    {
        auto& amount = directors.hidden.addFloat (amountIdentifier (id, polyModulatorNames[k]), amountRange, 0.0f);
        amount.valueCallback = [this, k] (float value) { depths[k] = value; };
    }
}

void DspParameter::computeModulatedValues (const VectorSpaceProcessor spaces[3]) noexcept
{
    const auto count = (size_t) std::min<uint64_t> (spaces[0].output.count, (uint64_t) maxVoices);

    for (size_t v = 0; v < count; ++v)
    {
        auto sum = baseValue;
        sum += depths[0] * spaces[0].output.x[v];
        sum += depths[1] * spaces[0].output.y[v];
        sum += depths[2] * spaces[1].output.x[v];
        sum += depths[3] * spaces[1].output.y[v];
        sum += depths[4] * spaces[2].output.x[v];
        sum += depths[5] * spaces[2].output.y[v];
        // NaN-safe: a NaN sum fails both tests and becomes 0.
        voiceValues[v] = sum > 1.0f ? 1.0f : (sum > 0.0f ? sum : 0.0f);
    }
}

ModulatedParameter::ModulatedParameter (ParameterDirectors directors,
                                       const ParameterId& id,
                                       float defaultValue,
                                       const exl::ValueToTextFunction& valueToText,
                                       const exl::TextToValueFunction& textToValue)
{
    auto& spec = directors.visible.addFloat (id.toIdentifier(), amountRange, defaultValue);
    spec.name = id.base;
    spec.shortName = toDisplayName (id.base);
    spec.valueToText = valueToText;
    spec.textToValue = textToValue;
    spec.valueCallback = [this] (float value) { baseValue = value; };

    for (size_t k = 0; k < (size_t) numMonoModulators; ++k)
    {
        auto& amount = directors.hidden.addFloat (amountIdentifier (id, monoModulatorNames[k]), amountRange, 0.0f);
        amount.valueCallback = [this, k] (float value) { depths[k] = value; };
    }
}

float ModulatedParameter::getModulatedValue (const float (&monoValues)[numMonoModulators]) const noexcept
{
    auto sum = baseValue + depths[0] * monoValues[0];

    for (size_t k = 1; k < (size_t) numMonoModulators; ++k)
        sum += depths[k] * monoValues[k];

    return sum > 1.0f ? 1.0f : (sum > -1.0f ? sum : -1.0f);
}
} // namespace qvl
