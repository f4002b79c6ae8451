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
    StateDocument::read (*registry, data, sizeInBytes);
}

void PluginProcessor::dispatchParameterValues()
{
    for (const auto* current = this; current != nullptr; current = current->registry->getPrivateProcessor())
        for (const auto& entry : current->registry->getParameters())
            entry.second->dispatchIfChanged();
}
} // namespace exl
