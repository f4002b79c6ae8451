#pragma once

#include "parameters/ParameterRegistry.h"
#include "processor/StateLoader.h"

namespace exl
{
// The processor base of the system: the parameter registry, the host answers that are the
// same for every processor, and the state document writer and reader.
class PluginProcessor : public juce::AudioProcessor,
                        public IStateLoader
{
public:
    explicit PluginProcessor (const BusesProperties& buses);
    ~PluginProcessor() override;

    using juce::AudioProcessor::getParameter;
    Parameter* getParameter (const juce::Identifier& identifier) const { return registry->find (identifier); }
    std::vector<juce::Identifier> getParameterIds() const { return registry->getIdentifiers(); }
    ParameterRegistry& getRegistry() const noexcept { return *registry; }

    void addParameter (std::unique_ptr<Parameter> parameter);
    void addPrivateParameter (std::unique_ptr<Parameter> parameter);

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "null"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool loadStateDocument (const void* data, int sizeInBytes, int* appliedCount = nullptr) override;

    // Calls the value callbacks of every parameter whose value changed since the last
    // call, here and in the private processor. Audio thread only.
    void dispatchParameterValues();

private:
    using juce::AudioProcessor::addParameter;

    std::unique_ptr<ParameterRegistry> registry;
    // Raised by every parameter's setValue; true at first, so that the first dispatch walks.
    std::atomic<bool> parametersChanged { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
} // namespace exl
