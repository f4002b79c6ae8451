#pragma once

#include "ui/controls/EmphasisArea.h"
#include "ui/controls/SliderLabel.h"
#include "ui/controls/Slider.h"
#include "ui/editor/models/ModulationsModel.h"

#include <memory>

namespace qvl
{
// A macro knob: lights up while the macro's modulations are shown and shows them while the
// pointer is over it. Without a source (the global mix) it is a plain knob in the same style.
class MacroSlider : public Slider
{
public:
    MacroSlider (IComponentData& data, const juce::Identifier& parameterId, MonoModulatorId modulator);
    MacroSlider (IComponentData& data, const juce::Identifier& parameterId);
    ~MacroSlider() override;

    void resized() override;
    void paintSlider (juce::Graphics& g, float value) override;

    const EmphasisArea& getEmphasisArea() const noexcept { return emphasisArea; }
    bool hasSource() const noexcept { return hoverListener != nullptr; }

private:
    EmphasisArea emphasisArea;
    ModulationsModel::State modulationsState;
    std::unique_ptr<ModulationsModel::MouseListener> hoverListener;
};

// A macro knob and its value label; the label goes first.
struct LabelledMacroSlider
{
    LabelledMacroSlider (IComponentData& data, const juce::Identifier& parameterId, MonoModulatorId modulator)
        : slider (data, parameterId, modulator), label (data, parameterId)
    {
    }

    LabelledMacroSlider (IComponentData& data, const juce::Identifier& parameterId)
        : slider (data, parameterId), label (data, parameterId)
    {
    }

    MacroSlider slider;
    SliderLabel label;
};
} // namespace qvl
