#include "processor/PluginProcessor.h"

#include "processor/StateDocument.h"

namespace exl
{
PluginProcessor::PluginProcessor (const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      registry (std::make_unique<ParameterRegistry>())
{
}

PluginProcessor::~PluginProcessor()
{
    // The private parameters go first, then the registry; the base deletes the public ones.
    registry->deletePrivateProcessor();
    registry.reset();
}

void PluginProcessor::addParameter (std::unique_ptr<Parameter> parameter)
{
    parameter->setChangeFlag (&parametersChanged);
    // A parameter added after a dispatch is dispatched by the next one.
    parametersChanged.store (true);
    registry->add (*parameter);
    juce::AudioProcessor::addParameter (parameter.release());
}

void PluginProcessor::addPrivateParameter (std::unique_ptr<Parameter> parameter)
{
    auto& privateProcessor = registry->getOrCreatePrivateProcessor();
    // This processor's dispatch calls its callbacks, so this processor's flag hears its changes.
    parameter->setChangeFlag (&parametersChanged);
    parametersChanged.store (true);
    registry->add (*parameter);
    privateProcessor.getRegistry().add (*parameter);
    privateProcessor.juce::AudioProcessor::addParameter (parameter.release());
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    StateDocument::write (*registry, destination);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // JUCE's interface has no answer for the host; loadStateDocument gives one.
    loadStateDocument (data, sizeInBytes);
}

bool PluginProcessor::loadStateDocument (const void* data, int sizeInBytes, int* appliedCount)
{
    return StateDocument::read (*registry, data, sizeInBytes, appliedCount);
}

void PluginProcessor::dispatchParameterValues()
{
    // Nothing was set since the last walk: every value still equals its last dispatched one.
    // Lowered before the walk, so a value set meanwhile raises it again for the next block.
    if (! parametersChanged.exchange (false, std::memory_order_acquire))
        return;

    // The private parameters are entries of this registry too, so one walk reaches every
    // parameter; a second walk over the private processor's registry would find nothing new.
    for (auto* parameter : registry->getParametersInOrder())
        parameter->dispatchIfChanged();
}
} // namespace exl
