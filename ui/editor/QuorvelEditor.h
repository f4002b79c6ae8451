#pragma once

#include "presets/views/PresetSelector.h"
#include "ui/controls/LfoEditor.h"
#include "ui/controls/LogoButton.h"
#include "ui/controls/MacroSlider.h"
#include "ui/controls/ProcessorEditor.h"
#include "ui/controls/ToggleButton.h"
#include "ui/controls/TransformEditor.h"
#include "ui/controls/VectorSpaceVisualizer.h"
#include "ui/controls/VoiceCountSlider.h"
#include "ui/controls/TogglePropertyButton.h"
#include "ui/editor/MainEditorLayout.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <array>

namespace qvl
{
class IComponentData;

// The one component filling the plug-in window: header, collapsible LFO and transform areas,
// vector-space displays, tooltip line and the effect area along the bottom. The preset bar's
// controls take their places in the frames below; until then each frame is an empty area
// that draws nothing.
class QuorvelEditor : public juce::Component
{
public:
    explicit QuorvelEditor (IComponentData& data);
    ~QuorvelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // An area a control will fill: it draws nothing and takes the mouse like a control.
    class Frame : public juce::Component
    {
    public:
        using juce::Component::Component;
    };

    struct LabelledFrame
    {
        Frame slider, label;
    };

    const MainEditorLayout& getLayout() const noexcept { return layout; }
    LogoButton& getLogoButton() noexcept { return logoButton; }
    TogglePropertyButton& getLfoToggle() noexcept { return lfoToggle; }
    TogglePropertyButton& getTransformToggle() noexcept { return transformToggle; }
    juce::Label& getTooltipLabel() noexcept { return tooltipComponent.label; }
    ProcessorEditor& getProcessorEditor() noexcept { return processorEditor; }
    juce::LookAndFeel& getEffectAreaLookAndFeel() noexcept { return effectAreaLookAndFeel; }
    exl::PopupClient& getAboutPopup() noexcept { return aboutPopup; }
    PresetSelector& getPresetSelector() noexcept { return presetSelector; }
    const juce::Image& getNoiseImage() const noexcept { return noiseImage; }

    VoiceCountSlider voiceCountSlider;
    SliderLabel voiceCountLabel;
    BypassBytton bypassButton;
    std::array<LabelledMacroSlider, 4> macros;
    LabelledMacroSlider mix;
    std::array<std::unique_ptr<LfoEditor>, 6> lfoEditors;
    std::array<std::unique_ptr<VectorSpaceEditor>, 3> vectorSpaceEditors;
    std::array<std::unique_ptr<VectorSpaceVisualizerPair>, 3> vectorSpaceVisualizers;

private:
    void applyTheme (const juce::var& themeColour);
    void openAboutPopup (const juce::ModifierKeys& modifiers);

    IComponentData& data;
    LogoButton logoButton;
    exl::MouseClickListener logoClickListener { logoButton };
    exl::PopupClient aboutPopup;
    PresetSelector presetSelector;
    TogglePropertyButton lfoToggle;
    TogglePropertyButton transformToggle;
    Tooltips tooltips;
    TooltipComponent tooltipComponent;
    juce::LookAndFeel_V4 effectAreaLookAndFeel;
    exl::ValueTreeCallbacks uiModelCallbacks;
    juce::Image noiseImage;
    ProcessorEditor processorEditor;
    MainEditorLayout layout;

    JUCE_DECLARE_NON_COPYABLE (QuorvelEditor)
};
} // namespace qvl
