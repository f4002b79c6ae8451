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
    registry->add (*parameter);
    juce::AudioProcessor::addParameter (parameter.release());
}

void PluginProcessor::addPrivateParameter (std::unique_ptr<Parameter> parameter)
{
    auto& privateProcessor = registry->getOrCreatePrivateProcessor();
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
    // The private parameters are entries of this registry too, so one walk reaches every
    // parameter; a second walk over the private processor's registry would find nothing new.
    for (auto* parameter : registry->getParametersInOrder())
        parameter->dispatchIfChanged();
}
} // namespace exl
