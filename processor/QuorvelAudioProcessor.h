#pragma once

#include "dsp/ModulatorIds.h"
#include "dsp/VectorSpaceProcessor.h"
#include "parameters/ParameterDirector.h"
#include "processor/PluginProcessor.h"
#include "processor/QuorvelProcessor.h"

#include <atomic>

namespace qvl
{
struct PresetSystem;

class IMonoModulatorValuesAccess
{
public:
    virtual ~IMonoModulatorValuesAccess() = default;
    virtual void getValues (float (&values)[numMonoModulators]) = 0;
};

class IPolyModulatorValuesAccess
{
public:
    virtual ~IPolyModulatorValuesAccess() = default;
    virtual void getValues (float (&values)[numPolyModulators][maxVoices], int polyModulator) = 0;
    virtual void getBaseValues (float (&values)[numPolyModulators][maxVoices], int polyModulator) = 0;
};
} // namespace qvl

class QuorvelAudioProcessor : public exl::PluginProcessor,
                              public qvl::IMonoModulatorValuesAccess,
                              public qvl::IPolyModulatorValuesAccess
{
public:
    QuorvelAudioProcessor();
    ~QuorvelAudioProcessor() override;

    const juce::String getName() const override { return "Quorvel"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using exl::PluginProcessor::processBlock;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;

    void getValues (float (&values)[qvl::numMonoModulators]) override;
    void getValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator) override;
    void getBaseValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator) override;

    // Each open editor raises this while it lives; values are published only while it is above 0.
    std::atomic<int> openEditorCount { 0 };

    std::unique_ptr<qvl::PresetSystem>& getPresetSystemSlot() noexcept { return presetSystem; }
    qvl::QuorvelProcessor& getEngine() noexcept { return engine; }
    const std::array<qvl::VectorSpaceProcessor, 3>& getVectorSpaces() const noexcept { return vectorSpaces; }
    double getBeatPosition() const noexcept { return beatPosition; }

    static const char* getStarterPreset (int& sizeInBytes);

private:
    void setVoiceCount (float value);
    void publishValues (const float (&monoValues)[qvl::numMonoModulators]);

    qvl::ParameterDirector parameterDirector;
    qvl::ParameterDirector privateParameterDirector;
    qvl::ParameterDirectors directors { parameterDirector, privateParameterDirector };
    bool bypassed = false;
    std::unique_ptr<qvl::PresetSystem> presetSystem;
    double sampleRate = 0.0;
    double beatPosition = 0.0;
    double chunkLengthMs = 0.0;
    std::array<qvl::VectorSpaceProcessor, 3> vectorSpaces {};
    std::array<std::atomic<float>, qvl::numMonoModulators> publishedMonoValues {};
    std::array<std::array<std::atomic<float>, qvl::maxVoices>, qvl::numPolyModulators> publishedBaseValues {};
    std::array<std::array<std::atomic<float>, qvl::maxVoices>, qvl::numPolyModulators> publishedValues {};
    qvl::QuorvelProcessor engine;
    qvl::VoiceBuffers workingVoices;
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelAudioProcessor)
};
