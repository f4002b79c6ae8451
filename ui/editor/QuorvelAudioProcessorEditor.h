#pragma once

#include "ui/editor/ComponentData.h"
#include "ui/editor/EditorLookAndFeel.h"
#include "ui/editor/models/ModulationsModel.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/editor/models/PolyModulatorsModel.h"
#include "ui/editor/models/PropertiesModel.h"
#include "ui/editor/models/UiModel.h"
#include "ui/toolkit/ParameterValuesModel.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class QuorvelAudioProcessor;

namespace qvl
{
class QuorvelEditor;
}

// The plug-in's window: owns the editor-side models, is the component data of every control
// and the popup host, and sizes and scales itself from the UI model.
class QuorvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public exl::PopupHost,
                                    public qvl::IComponentData,
                                    public qvl::IVectorSpaceAccess
{
public:
    explicit QuorvelAudioProcessorEditor (QuorvelAudioProcessor& processor);
    ~QuorvelAudioProcessorEditor() override;

    static constexpr int width = 1000;
    // 657, 739, 838 or 920.
    static int heightFor (bool lfoEditorExpanded, bool transformEditorExpanded) noexcept;

    void resized() override;
    bool hitTest (int x, int y) override;
    void parentHierarchyChanged() override;
    // The host's scale; the editor applies it times the user's scale.
    void setScaleFactor (float newScale) override;

    juce::ValueTree getParameterValuesModel() override;
    juce::ValueTree getMonoModulatorsModel() override;
    juce::ValueTree getPresetTree() override;
    juce::ValueTree getUiModel() override;
    juce::ValueTree getModulationsModel() override;
    std::vector<juce::Identifier> getParameterIds() override;
    exl::Parameter* getParameter (const juce::Identifier& id) override;
    qvl::IVectorSpaceAccess& getVectorSpaceAccess() override { return *this; }

    Positions getBaseVoicePositions (int polyModulator) override;
    Positions getVoicePositions (int polyModulator) override;

    float getHostScaleFactor() const noexcept { return hostScaleFactor; }
    float getUserScaleFactor() const noexcept { return userScaleFactor; }
    qvl::QuorvelEditor* getMainEditor() const noexcept { return mainEditor.get(); }

private:
    // Raised for the editor's whole life; the audio thread publishes values only while it is above 0.
    struct OpenEditorCount
    {
        explicit OpenEditorCount (std::atomic<int>& countToUse) : count (countToUse) { ++count; }
        ~OpenEditorCount() { --count; }
        std::atomic<int>& count;
    };

    void updateSize();
    void updateScale();

    QuorvelAudioProcessor& quorvelProcessor;
    OpenEditorCount openEditorCount;
    // Each editor owns the look-and-feel with its theme, so instances never recolour each other.
    qvl::EditorLookAndFeel lookAndFeel;
    exl::ParameterValuesModel parameterValuesModel;
    qvl::MonoModulatorsModel monoModulatorsModel;
    qvl::PolyModulatorsModel polyModulatorsModel;
    qvl::UiModel uiModel;
    qvl::ModulationsModel modulationsModel;
    qvl::PropertiesModel propertiesModel;
    std::unique_ptr<qvl::QuorvelEditor> mainEditor;
    exl::ValueTreeCallbacks uiModelCallbacks;
    bool lfoEditorExpanded = true;
    bool transformEditorExpanded = true;
    float hostScaleFactor = 1.0f;
    float userScaleFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvelAudioProcessorEditor)
};
