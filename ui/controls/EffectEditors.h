#pragma once

#include "parameters/ParameterId.h"
#include "ui/controls/ChoiceSelector.h"
#include "ui/controls/ModulatedParameterSlider.h"
#include "ui/controls/ParameterSetterButton.h"
#include "ui/controls/SliderLabel.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

namespace qvl
{
// A continuous effect parameter's control: the modulated knob with its ring, and its value
// label captioned from the identifier. The label goes first, then the knob and its popup.
struct LabelledParameterControl
{
    ParameterId id;
    std::unique_ptr<ModulatedParameterSlider> control;
    std::unique_ptr<SliderLabel> label;

    // Adds the parts to the editor, back to front.
    void addToParent (juce::Component& parent);
    // The component that carries the parameter's tooltip.
    juce::Component* getKnob() const noexcept;
};

// The control of <effect><parameter><slot>_Effect.
LabelledParameterControl createParameterControl (IComponentData& data, const juce::String& effectName,
                                                 const juce::String& parameterName, int slot);

// Places the control's label along the bottom of the area and its knob in the square above;
// leaves the area empty.
void layoutSection (LabelledParameterControl& control, juce::Rectangle<int>& area);

// The type label texts of the two editors with type buttons: "error" outside the table.
juce::String distortionTypeName (float normalisedType);
juce::String filterTypeName (float normalisedType);

using EditorFactory = std::function<std::unique_ptr<juce::Component> (IComponentData&, int slot)>;

// Every effect type index 0..6 (none, Allpass .. Filter) to the editor that shows it.
extern const std::unordered_map<int, EditorFactory> editorFactories;

class AllpassEditor : public juce::Component
{
public:
    AllpassEditor (IComponentData& data, int slot);
    ~AllpassEditor() override;
    void resized() override;
    static std::unique_ptr<AllpassEditor> create (IComponentData& data, int slot);

    ChoiceSelector orderSelector;
    LabelledParameterControl cutoff;
    Tooltips tooltips;
};

class BalanceEditor : public juce::Component
{
public:
    BalanceEditor (IComponentData& data, int slot);
    ~BalanceEditor() override;
    void resized() override;
    static std::unique_ptr<BalanceEditor> create (IComponentData& data, int slot);

    LabelledParameterControl pan, gain;
    Tooltips tooltips;
};

// Delay and diffuser: three knobs side by side.
class DelayEditor : public juce::Component
{
public:
    DelayEditor (IComponentData& data, int slot);
    ~DelayEditor() override;
    void resized() override;
    static std::unique_ptr<DelayEditor> create (IComponentData& data, int slot);

    LabelledParameterControl time, feedback, mix;
    Tooltips tooltips;
};

class DiffuserEditor : public juce::Component
{
public:
    DiffuserEditor (IComponentData& data, int slot);
    ~DiffuserEditor() override;
    void resized() override;
    static std::unique_ptr<DiffuserEditor> create (IComponentData& data, int slot);

    LabelledParameterControl delayTime, feedback, mix;
    Tooltips tooltips;
};

class DistortionEditor : public juce::Component
{
public:
    ~DistortionEditor() override;
    void resized() override;
    static std::unique_ptr<DistortionEditor> create (IComponentData& data, int slot);

    std::array<std::unique_ptr<ParameterSetterButton>, 6> typeButtons;
    juce::Label typeLabel;
    LabelledParameterControl amount, mix;
    Tooltips tooltips;
    exl::ValueTreeCallbacks typeCallbacks;

private:
    DistortionEditor (IComponentData& data, int slot);
};

class FilterEditor : public juce::Component
{
public:
    ~FilterEditor() override;
    void resized() override;
    static std::unique_ptr<FilterEditor> create (IComponentData& data, int slot);

    std::array<std::unique_ptr<ParameterSetterButton>, 4> typeButtons;
    juce::Label typeLabel;
    ChoiceSelector orderSelector;
    LabelledParameterControl cutoff;
    exl::ValueTreeCallbacks typeCallbacks;
    Tooltips tooltips;

private:
    FilterEditor (IComponentData& data, int slot);
};
} // namespace qvl
