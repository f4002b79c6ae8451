/*
 * Declares the plugin processor and the members it owns. Member order carries construction rules:
 * the directors come before everything that is built from them, lfos comes before lfoControllers
 * and vectorSpaces before vectorSpaceControllers, because the controllers take references to those
 * elements. The engine is built after these members. The audio thread writes the published atomic
 * arrays and the editor reads them through the two modulator-value interfaces.
 */
#pragma once

#include "dsp/modulation/LfoModulatorController.h"
#include "dsp/modulation/MacroModulator.h"
#include "dsp/modulation/ModulatorIds.h"
#include "dsp/modulation/VectorSpaceController.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterDirector.h"
#include "processor/ModulatorValuesAccess.h"
#include "processor/OutputLimiter.h"
#include "processor/PluginProcessor.h"
#include "processor/QuorvelProcessor.h"

#include <atomic>

namespace qvl
{
// A forward declaration is enough here because the destructor is defaulted in the .cpp, where
// PresetSystem is complete, as std::unique_ptr needs.
class PresetSystem;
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
    void numChannelsChanged() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using exl::PluginProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using exl::PluginProcessor::processBlockBypassed;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;

    void getValues (float (&values)[qvl::numMonoModulators]) override;
    void getValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator) override;
    void getBaseValues (float (&values)[qvl::numPolyModulators][qvl::maxVoices], int polyModulator) override;

    // Each open editor raises this while it lives; values are published only while it is above 0.
    std::atomic<int> openEditorCount { 0 };

    // Returns the owning pointer itself, so a caller can create the preset system or replace it.
    std::unique_ptr<qvl::PresetSystem>& getPresetSystemSlot() noexcept { return presetSystem; }
    // The preset tree, built with the preset system on the first call. Message thread.
    juce::ValueTree getPresetTree();
    qvl::QuorvelProcessor& getEngine() noexcept { return engine; }
    const std::array<qvl::VectorSpaceProcessor, qvl::numVectorSpaces>& getVectorSpaces() const noexcept { return vectorSpaces; }
    const std::array<qvl::LfoModulator, qvl::numLfos>& getLfos() const noexcept { return lfos; }
    // Restarts every LFO's start-phase generator; tests use it for repeatable renders.
    void seedLfos (int64_t seed) noexcept;
    double getBeatPosition() const noexcept { return beatPosition; }

    static const char* getStarterPreset (int& sizeInBytes);

private:
    // n counts from 1, so LFO controller n drives lfos[n - 1]. This is only valid because lfos is
    // declared, and so constructed, before lfoControllers.
    qvl::LfoModulatorController makeLfoController (int n)
    {
        return { directors, qvl::LfoModulatorController::makeParameterIds (n), lfos[(size_t) n - 1] };
    }

    void setVoiceCount (float value);
    void updateLatency();
    void passBypassed (juce::AudioBuffer<float>& buffer) noexcept;
    void publishValues (const float (&monoValues)[qvl::numMonoModulators]);

    qvl::ParameterDirector parameterDirector;
    qvl::ParameterDirector privateParameterDirector;
    qvl::ParameterDirectors directors { parameterDirector, privateParameterDirector };
    // Written by the bypass value callback during dispatchParameterValues at the start of
    // processBlock.
    bool bypassed = false;
    // JUCE's VST3 wrapper asks for it every block; a lookup by name would cost a map search.
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    std::unique_ptr<qvl::PresetSystem> presetSystem;
    // Valid only after a prepareToPlay with a finite, positive rate.
    double sampleRate = 0.0;
    // The processor's own beat clock. It advances every block while the host gives a position and
    // is used when the host gives no song position.
    double beatPosition = 0.0;
    double chunkLengthMs = 0.0;
    // The macros are numbered 1 to 4 when passed to their constructors.
    std::array<qvl::MacroModulator, qvl::numMacros> macros { qvl::MacroModulator { directors, 1 },
                                                             qvl::MacroModulator { directors, 2 },
                                                             qvl::MacroModulator { directors, 3 },
                                                             qvl::MacroModulator { directors, 4 } };
    std::array<qvl::LfoModulator, qvl::numLfos> lfos {};
    std::array<qvl::LfoModulatorController, qvl::numLfos> lfoControllers { makeLfoController (1), makeLfoController (2),
                                                                          makeLfoController (3), makeLfoController (4),
                                                                          makeLfoController (5), makeLfoController (6) };
    std::array<qvl::VectorSpaceProcessor, qvl::numVectorSpaces> vectorSpaces {};
    // Each controller is bound to the space of the same index, which is declared above it and so
    // already constructed.
    std::array<qvl::VectorSpaceController, qvl::numVectorSpaces> vectorSpaceControllers { qvl::VectorSpaceController { directors, 1, vectorSpaces[0] },
                                                                                          qvl::VectorSpaceController { directors, 2, vectorSpaces[1] },
                                                                                          qvl::VectorSpaceController { directors, 3, vectorSpaces[2] } };
    // Rows 2s and 2s + 1 of the two poly arrays hold the x and y values of vector space s.
    std::array<std::atomic<float>, qvl::numMonoModulators> publishedMonoValues {};
    std::array<std::array<std::atomic<float>, qvl::maxVoices>, qvl::numPolyModulators> publishedBaseValues {};
    std::array<std::array<std::atomic<float>, qvl::maxVoices>, qvl::numPolyModulators> publishedValues {};
    std::unique_ptr<qvl::OutputLimiter> outputLimiter = std::make_unique<qvl::OutputLimiter>();
    // Constructed after the modulator and vector-space members, from the same directors.
    qvl::QuorvelProcessor engine;
    // Reserved in prepareToPlay to the host's maximum block size.
    qvl::VoiceBuffers workingVoices;
    // Set only by a successful prepareToPlay. While false, processBlock passes the audio through
    // and the reported latency is 0.
    bool prepared = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelAudioProcessor)
};
