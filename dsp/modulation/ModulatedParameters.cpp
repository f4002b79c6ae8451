#include "dsp/modulation/ModulatedParameters.h"

#include "dsp/modulation/VectorSpaceProcessor.h"

#include <algorithm>
#include <cmath>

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
        amount.valueCallback = [this, k] (float value) {
            depths[k] = value;
            modulated = std::any_of (depths.begin(), depths.end(), [] (float depth) { return depth != 0.0f; });
        };
    }
}

void DspParameter::computeModulatedValues (const VectorSpaceProcessor spaces[3]) noexcept
{
    const auto count = (size_t) std::min<uint64_t> (spaces[0].output.count, (uint64_t) maxVoices);

    // With every amount zero and every point finite (the spaces clamp them), each sum below is
    // the base plus zeros: the base itself, or for a zero base a zero, which the clamp turns
    // into +0 either way.
    if (! modulated)
    {
        std::fill_n (voiceValues.begin(), count, baseValue > 1.0f ? 1.0f : (baseValue > 0.0f ? baseValue : 0.0f));
        return;
    }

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
        amount.valueCallback = [this, k] (float value) {
            depths[k] = value;
            modulated = std::any_of (depths.begin(), depths.end(), [] (float depth) { return depth != 0.0f; });
        };
    }
}

float ModulatedParameter::getModulatedValue (const float (&monoValues)[numMonoModulators]) const noexcept
{
    // With every amount zero and the sources finite (the parameters refuse other values, and
    // the LFOs give none), the sum below is the base plus zeros: the base itself, also a +0
    // base (+0 plus either zero is +0); only a -0 base could turn into +0, so it takes the sum.
    if (! modulated && ! (baseValue == 0.0f && std::signbit (baseValue)))
        return baseValue > 1.0f ? 1.0f : (baseValue > -1.0f ? baseValue : -1.0f);
    auto sum = baseValue + depths[0] * monoValues[0];

    for (size_t k = 1; k < (size_t) numMonoModulators; ++k)
        sum += depths[k] * monoValues[k];

    return sum > 1.0f ? 1.0f : (sum > -1.0f ? sum : -1.0f);
}
} // namespace qvl
