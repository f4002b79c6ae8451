/*
 * Declares the top-level editor component, which owns the header controls, the LFO and
 * vector-space editors, the tooltip machinery, the theme look-and-feel and the cached background.
 * Members are built in declaration order and destroyed in reverse, so a member may be given any
 * member declared above it, as logoClickListener is given logoButton. The public accessors return
 * references to owned members so that the layout and other helpers can reach the parts they place
 * and paint. The shared model access comes in through the constructor and is kept only as a
 * reference.
 */
#pragma once

#include "presets/views/PresetSelector.h"
#include "ui/controls/LfoEditor.h"
#include "ui/controls/LogoButton.h"
#include "ui/controls/MacroSlider.h"
#include "ui/controls/ProcessorEditor.h"
#include "ui/controls/ToggleButton.h"
#include "ui/controls/TransformEditor.h"
#include "ui/controls/VectorSpaceVisualizerPair.h"
#include "ui/controls/VoiceCountSlider.h"
#include "ui/controls/TogglePropertyButton.h"
#include "ui/editor/EditorLookAndFeel.h"
#include "ui/editor/MainEditorLayout.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/BandedPainting.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/PixelCache.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <array>

namespace qvl
{
// Only used by reference here, so a forward declaration is enough and this header never needs its
// definition.
class IComponentData;

// The one component filling the plug-in window: header with the preset bar, collapsible LFO and
// transform areas, vector-space displays, tooltip line and the effect area along the bottom.
// Members are declared in the order they must be built: the preset bar and the logo first.
class QuorvelEditor : public juce::Component
{
public:
    // The data is stored by reference (see the data member), so it must outlive the editor.
    explicit QuorvelEditor (IComponentData& data);
    ~QuorvelEditor() override;

    void paint (juce::Graphics& g) override;
    // The background as the cache holds it, drawn directly.
    void paintBackground (juce::Graphics& g);
    void resized() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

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
    exl::PixelCache& getBackgroundCache() noexcept { return backgroundCache; }
    // Dereferences bandedPainting, which starts as nullptr, so this is only usable once that
    // pointer has been set.
    exl::BandedPainting& getBandedPainting() noexcept { return *bandedPainting; }

private:
    void applyTheme (const juce::var& themeColour);
    void applyNeutralTheme();
    void openAboutPopup (const juce::ModifierKeys& modifiers);

    // A reference member: the editor cannot be reassigned and never owns or frees the data.
    IComponentData& data;
    LogoButton logoButton;
    // Built from logoButton, which is declared just above and so is already constructed when this
    // initialiser runs.
    exl::MouseClickListener logoClickListener { logoButton };
    exl::PopupClient aboutPopup;
    PresetSelector presetSelector;

public:
    VoiceCountSlider voiceCountSlider;
    SliderLabel voiceCountLabel;
    BypassBytton bypassButton;
    std::array<LabelledMacroSlider, 4> macros;
    LabelledMacroSlider mix;

private:
    TogglePropertyButton lfoToggle;

public:
    std::array<std::unique_ptr<LfoEditor>, 6> lfoEditors;

private:
    TogglePropertyButton transformToggle;

public:
    std::array<std::unique_ptr<VectorSpaceEditor>, 3> vectorSpaceEditors;
    std::array<std::unique_ptr<VectorSpaceVisualizerPair>, 3> vectorSpaceVisualizers;

private:
    // Tooltips writes the hovered component's text into the UI model, and tooltipComponent reads
    // that same property back to show it.
    Tooltips tooltips;
    TooltipComponent tooltipComponent;
    EditorLookAndFeel effectAreaLookAndFeel;
    juce::Colour accent = defaultThemeColour;
    // Holds the callbacks on the UI model, which are dropped when the editor is destroyed.
    exl::ValueTreeCallbacks uiModelCallbacks;
    juce::Image noiseImage;
    exl::PixelCache backgroundCache;
    // Owned by the component (its cached image).
    exl::BandedPainting* bandedPainting = nullptr;
    ProcessorEditor processorEditor;
    // Declared last, so it is constructed after every other member and destroyed before any of
    // them.
    MainEditorLayout layout;

    // Copying is disabled: the reference member, the owned components and the listeners registered
    // on them cannot be duplicated.
    JUCE_DECLARE_NON_COPYABLE (QuorvelEditor)
};
} // namespace qvl
