#pragma once

#include "dsp/modulation/TransformController.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/ModulatedParameterSlider.h"
#include "ui/controls/ToggleButton.h"
#include "ui/editor/ClickMenu.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <array>

namespace qvl
{
// The Y knob is live exactly when the transform is on and its type uses Y (not Rotate).
bool isTransformYActive (bool transformOn, int typeIndex);

// The X and Y knobs' tooltips of transform t for a type index 0..7; false for any other
// index, whose tooltips stay as they were.
bool transformKnobTooltips (int transform, int typeIndex, juce::String& x, juce::String& y);

// One transform of a vector space as a row: options menu (Move Up, Move Down, Reset), toggle,
// type drop-down and the X and Y knobs. A group whose parts are children of the main editor.
class TransformEditor
{
public:
    TransformEditor (IComponentData& data, const TransformController::ParameterIds& ids);
    ~TransformEditor();

    void addToParent (juce::Component& parent);
    // Places the parts in the row and consumes it.
    void layout (juce::Rectangle<int>& row);

    bool isYActive() const noexcept { return isTransformYActive (transformOn, typeIndex); }
    const juce::String& getXTooltip() const noexcept { return xTooltip; }
    const juce::String& getYTooltip() const noexcept { return yTooltip; }

    IconButton optionsButton;
    ToggleButton enableButton;
    DropDownButton typeSelector;
    ModulatedParameterSlider xSlider;
    ModulatedParameterSlider ySlider;
    exl::ValueTreeCallbacks parameterValues;
    ClickMenu optionsMenu;
    Tooltips tooltips;

private:
    void updateAvailability();

    bool transformOn = false;
    int typeIndex = 0;
    juce::String xTooltip, yTooltip;

    JUCE_DECLARE_NON_COPYABLE (TransformEditor)
};

// The four transforms of a vector space and its initial-shape drop-down, in five 35 px rows.
class VectorSpaceEditor
{
public:
    VectorSpaceEditor (IComponentData& data, int vectorSpace);
    ~VectorSpaceEditor();

    // Takes the five rows from the top of the area.
    void layout (juce::Rectangle<int>& area);

    std::array<std::unique_ptr<TransformEditor>, 4> transformEditors;
    DropDownButton shapeSelector;
    Tooltips tooltips;

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceEditor)
};
} // namespace qvl
