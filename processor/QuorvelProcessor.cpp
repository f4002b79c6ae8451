#include "processor/QuorvelProcessor.h"

#include "dsp/SafeMath.h"
#include "parameters/ParameterTextFunctions.h"
#include "processor/ProcessorIdentifiers.h"

namespace qvl
{
QuorvelProcessor::QuorvelProcessor (ParameterDirectors directors)
{
    const auto choices = getProcessorTypeChoices();
    const juce::Identifier* typeIds[] = { &identifiers::processorType1, &identifiers::processorType2, &identifiers::processorType3 };
    const int typeDefaults[] = { (int) ProcessorType::Delay, (int) ProcessorType::Distortion, (int) ProcessorType::Filter };

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        auto& spec = directors.visible.addChoice (*typeIds[s], choices, typeDefaults[s]);
        spec.valueCallback = [this, s] (float value) { slotTypes[s] = roundToIndex (value, 0, numProcessorTypes - 1); };
    }

    auto& mixSpec = directors.visible.addFloat (identifiers::mix, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 1.0f);
    mixSpec.valueToText = ParameterTextFunctions::percent;
    mixSpec.valueCallback = [this] (float value) { mix = clampSafe (value, 0.0f, 1.0f); };
}

QuorvelProcessor::~QuorvelProcessor() = default;

juce::StringArray QuorvelProcessor::getProcessorTypeChoices()
{
    return makeChoiceTexts ({ "None", "Allpass", "Balance", "Delay", "Diffuser", "Distortion", "Filter" });
}

void QuorvelProcessor::prepare (int numChannels, double, int blockSize)
{
    instanceCount = std::clamp (numChannels, 0, maxChannels);
    voiceBuffers.reserve (blockSize);
    voiceBuffers.setLength (blockSize);
}

void QuorvelProcessor::setVoiceCount (int numVoices) noexcept
{
    voiceBuffers.setNumVoices (numVoices);
}

void QuorvelProcessor::updateSlot (int, const VectorSpaceProcessor[3], int) noexcept
{
}

void QuorvelProcessor::processSlot (int, int, VoiceBuffers&) noexcept
{
}
} // namespace qvl
