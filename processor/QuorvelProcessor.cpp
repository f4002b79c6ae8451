/*
 * Runs the three effect slots. The constructor builds one parameter set per effect type and slot,
 * then declares the three slot-type choices and the mix. prepare binds each slot's parameter set
 * to that slot's objects for the current channel count and prepares them. After that, each chunk
 * calls updateSlot once per slot and processSlot once per slot and channel. Both dispatch on
 * slotTypes, which only the value callbacks change, so only the chosen type's objects run.
 */
#include "processor/QuorvelProcessor.h"

#include "dsp/kit/SafeMath.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"
#include "processor/ProcessorIdentifiers.h"

namespace qvl
{
QuorvelProcessor::QuorvelProcessor (ParameterDirectors directors)
    : allpassParameters (directors),
      balanceParameters (directors),
      delayParameters (directors),
      diffuserParameters (directors),
      distortionParameters (directors),
      filterParameters (directors)
{
    for (auto& slot : balanceProcessors)
        for (size_t c = 0; c < slot.size(); ++c)
            slot[c].setChannel ((uint32_t) c);

    // Declared after every effect's parameters: that fixes their place in the host's order.
    const auto choices = getProcessorTypeChoices();
    const juce::Identifier* typeIds[] = { &identifiers::processorType1, &identifiers::processorType2, &identifiers::processorType3 };
    // Slots 1, 2 and 3 start as Delay, Distortion and Filter.
    const int typeDefaults[] = { (int) ProcessorType::Delay, (int) ProcessorType::Distortion, (int) ProcessorType::Filter };

    for (size_t s = 0; s < (size_t) numSlots; ++s)
    {
        auto& spec = directors.visible.addChoice (*typeIds[s], choices, typeDefaults[s]);
        // s is captured by value, so each callback writes its own slot. The value is rounded into
        // 0..6.
        spec.valueCallback = [this, s] (float value) { slotTypes[s] = roundToIndex (value, 0, numProcessorTypes - 1); };
    }

    // A range of 0 to 1 with default 1, so the voices are fully mixed in from the start.
    auto& mixSpec = directors.visible.addFloat (identifiers::mix, juce::NormalisableRange<float> (0.0f, 1.0f, 0.0f, 1.0f), 1.0f);
    mixSpec.valueToText = ParameterTextFunctions::percent;
    mixSpec.textToValue = ParameterTextFunctions::percentFromText;
    mixSpec.valueCallback = [this] (float value) { mix = clampSafe (value, 0.0f, 1.0f); };
}

QuorvelProcessor::~QuorvelProcessor() = default;

juce::StringArray QuorvelProcessor::getProcessorTypeChoices()
{
    // The order matches ProcessorType, so a choice index is also an enum value: index 3 is Delay.
    return makeChoiceTexts ({ "None", "Allpass", "Balance", "Delay", "Diffuser", "Distortion", "Filter" });
}

template <typename Visitor>
void QuorvelProcessor::forEachType (Visitor&& visitor)
{
    visitor (allpassProcessors, allpassParameters);
    visitor (balanceProcessors, balanceParameters);
    visitor (delayProcessors, delayParameters);
    visitor (diffuserProcessors, diffuserParameters);
    visitor (distortionProcessors, distortionParameters);
    visitor (filterProcessors, filterParameters);
}

void QuorvelProcessor::prepare (int numChannels, double sampleRate, int blockSize)
{
    // Channels beyond the objects' capacity pass through the slots unchanged.
    instanceCount = std::clamp (numChannels, 0, maxChannels);

    forEachType ([&] (auto& objects, auto& parameters) {
        for (size_t s = 0; s < (size_t) numSlots; ++s)
        {
            // Every type's set is bound to its slot's objects, not only the type currently chosen,
            // so a later type change needs no new prepare.
            parameters.slots[s].setInstances (objects[s].data(), instanceCount);

            // Only the channels this layout has: the objects of further channels hold their
            // delay lines (most of an instance's memory) only once a prepare brings them into use.
            for (int c = 0; c < instanceCount; ++c)
                objects[s][(size_t) c].prepare (sampleRate);
        }
    });

    voiceBuffers.reserve (blockSize);
    // Sizes the engine's voice buffers to the block before any audio runs.
    voiceBuffers.setLength (blockSize);
}

void QuorvelProcessor::updateSlot (int slot, const VectorSpaceProcessor spaces[3], int voiceCount) noexcept
{
    const auto s = (size_t) slot;

    // None and any value outside the enum update nothing.
    switch ((ProcessorType) slotTypes[s])
    {
        case ProcessorType::Allpass: allpassParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::Balance: balanceParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::Delay: delayParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::Diffuser: diffuserParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::Distortion: distortionParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::Filter: filterParameters.slots[s].update (spaces, voiceCount); break;
        case ProcessorType::None:
        default: break;
    }
}

void QuorvelProcessor::processSlot (int slot, int channel, VoiceBuffers& voices) noexcept
{
    // A channel without a prepared instance returns at once, so its voices pass the slot
    // unchanged.
    if (channel < 0 || channel >= instanceCount)
        return;

    const auto s = (size_t) slot;
    const auto c = (size_t) channel;

    switch ((ProcessorType) slotTypes[s])
    {
        case ProcessorType::Allpass: allpassProcessors[s][c].process (voices); break;
        case ProcessorType::Balance: balanceProcessors[s][c].process (voices); break;
        case ProcessorType::Delay: delayProcessors[s][c].process (voices); break;
        case ProcessorType::Diffuser: diffuserProcessors[s][c].process (voices); break;
        case ProcessorType::Distortion: distortionProcessors[s][c].process (voices); break;
        case ProcessorType::Filter: filterProcessors[s][c].process (voices); break;
        case ProcessorType::None:
        default: break;
    }
}
} // namespace qvl
