#pragma once

#include "ui/controls/Slider.h"
#include "ui/editor/models/ModulationsModel.h"

namespace qvl
{
// The small knob of one modulation amount, drawn as a wedge from straight up: right for a
// positive depth, left for a negative one. Its owner registers `sourceHover` where the
// pointer should show the amount's source.
class ModulationSlider : public Slider
{
public:
    ModulationSlider (IComponentData& data, const juce::Identifier& amountId);
    ~ModulationSlider() override;

    void paintSlider (juce::Graphics& g, float value) override;

    ModulationsModel::MouseListener sourceHover;
};
} // namespace qvl
