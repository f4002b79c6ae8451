#pragma once

#include "ui/controls/Icon.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

namespace qvl
{
class IComponentData;

// Sets a choice parameter to a fixed index on a left click; highlighted while the parameter
// holds that index, whoever set it.
class ParameterSetterButton : public juce::Component
{
public:
    ParameterSetterButton (IComponentData& data, const juce::Identifier& parameterId, int index, const char* svgText);
    ~ParameterSetterButton() override;

    void paint (juce::Graphics& g) override;

    bool isSelected() const noexcept { return selected; }
    const Icon& getIcon() const noexcept { return icon; }

private:
    exl::ChoiceSetListener choiceSetter;
    exl::MouseEventRepaint repaintOnMouse;
    exl::ValueTreeCallbacks parameterValues;
    bool selected = false;
    Icon icon;

    JUCE_DECLARE_NON_COPYABLE (ParameterSetterButton)
};
} // namespace qvl
