/*
 * Builds the editor rows of a vector space. Each TransformEditor owns the controls of one
 * transform and keeps them consistent through two parameter-value callbacks, one on the enable
 * flag and one on the type. Each callback stores its value before updateAvailability runs.
 * updateAvailability enables the X knob while the transform is on, and the Y knob only when
 * isTransformYActive also allows it. The options menu forwards picks to applyTransformMenuItem
 * with the vector space and transform index. VectorSpaceEditor creates transforms 1 to 4 and
 * stacks them above the shape selector.
 */
#include "ui/controls/TransformEditor.h"

#include "QuorvelResources.h"
#include "dsp/modulation/VectorSpaceController.h"
#include "ui/controls/EditorLayouts.h"
#include "ui/controls/TransformParameterMoves.h"

#include <cmath>

namespace qvl
{
namespace
{
constexpr int rotateType = 3;

// The type value is normalised over eight types and mapped by round(v * 7), so 3/7 gives 3,
// Rotate; a non-finite value gives -1, which matches no type.
int transformTypeIndex (const juce::var& value)
{
    const auto v = (double) value;
    return std::isfinite (v) ? (int) std::round (v * 7.0) : -1;
}
} // namespace

bool isTransformYActive (bool transformOn, int typeIndex)
{
    // Rotate is the only type that leaves Y unused.
    return transformOn && typeIndex != rotateType;
}

bool transformKnobTooltips (int transform, int typeIndex, juce::String& x, juce::String& y)
{
    static const char* const texts[8][2] = { { "", "" },
                                             { " X Offset", " Y Offset" },
                                             { " X Scale", " Y Scale" },
                                             { " Rotation", "" },
                                             { " X Modulo Range", " Y Modulo Range" },
                                             { " Amplitude", " Phase Shift" },
                                             { " Amount", " Pre Rotation" },
                                             { " Warp", " Warp" } };
    // An out-of-range index leaves x and y untouched.
    if (typeIndex < 0 || typeIndex > 7)
        return false;

    const auto prefix = "Transform " + juce::String (transform);
    // An empty suffix gives an empty tooltip, as for type 0 and Rotate's Y; other suffixes give
    // texts such as "Transform 2 X Scale".
    auto text = [&prefix] (const char* suffix) { return *suffix == 0 ? juce::String() : prefix + suffix; };
    x = text (texts[typeIndex][0]);
    y = text (texts[typeIndex][1]);
    return true;
}

TransformEditor::TransformEditor (IComponentData& data, const TransformController::ParameterIds& ids)
    : optionsButton (QuorvelResources::arrow_right_svg),
      enableButton (data, ids.enable.toIdentifier()),
      typeSelector (data, ids.type.toIdentifier()),
      xSlider (data, ids.x),
      ySlider (data, ids.y),
      parameterValues (data.getParameterValuesModel()),
      optionsMenu (&optionsButton, ClickMenu::Type::AnyButton),
      tooltips (data)
{
    parameterValues.addCallback (ids.enable.toIdentifier(), [this] (juce::var value)
    {
        transformOn = (bool) value;
        typeSelector.setEnabled (transformOn);
        typeSelector.repaint();
        updateAvailability();
    }, true);

    const auto t = ids.transformIndex;
    // Transform 1 cannot move up and transform 4 cannot move down, matching the 1..4 range that
    // VectorSpaceEditor creates.
    if (t != 1)
        optionsMenu.addItem (moveUpItem, "Move Up");
    if (t != 4)
        optionsMenu.addItem (moveDownItem, "Move Down");
    optionsMenu.addItem (resetItem, "Reset");
    optionsMenu.alignment = exl::PopupAlignment::RightOf;
    // Captures data by reference, so the component data must outlive the menu.
    optionsMenu.onSelect = [&data, v = ids.vectorSpace, t] (int item) { applyTransformMenuItem (data, v, t, item); };

    const auto prefix = "Transform " + juce::String (t);
    tooltips.add (optionsButton, prefix + " Options");
    tooltips.add (enableButton, prefix + " Enable");
    tooltips.add (typeSelector, prefix + " Type");

    parameterValues.addCallback (ids.type.toIdentifier(), [this, t] (juce::var value)
    {
        typeIndex = transformTypeIndex (value);
        updateAvailability();
        if (transformKnobTooltips (t, typeIndex, xTooltip, yTooltip))
        {
            // Tooltips are re-added only for a valid type; a -1 index keeps the previous ones.
            tooltips.add (xSlider.slider.get(), xTooltip);
            tooltips.add (ySlider.slider.get(), yTooltip);
        }
    }, true);
}

TransformEditor::~TransformEditor() = default;

// Both callbacks end here, so the order of the two writes never decides.
void TransformEditor::updateAvailability()
{
    auto apply = [] (ModulatedParameterSlider& slider, bool active)
    {
        // Either part of a modulated slider may be absent; the slider is disabled and the
        // visualizer hidden independently of each other.
        if (slider.slider != nullptr)
            slider.slider->setEnabled (active);
        if (slider.visualizer != nullptr)
            slider.visualizer->setVisible (active);
    };
    apply (xSlider, transformOn);
    apply (ySlider, isYActive());
}

void TransformEditor::addToParent (juce::Component& parent)
{
    // The three fixed controls come first, then both knobs add themselves with their own parts.
    for (juce::Component* part : { (juce::Component*) &optionsButton, (juce::Component*) &enableButton, (juce::Component*) &typeSelector })
        parent.addAndMakeVisible (part);
    xSlider.addToParent (parent);
    ySlider.addToParent (parent);
    // Adding makes the rings visible: a switched-off transform keeps them hidden.
    updateAvailability();
}

void TransformEditor::layout (juce::Rectangle<int>& row)
{
    const auto parts = layouts::transformRow (row);
    optionsButton.setBounds (parts.options);
    enableButton.setBounds (parts.enable);
    typeSelector.setBounds (parts.type);
    xSlider.setBounds (parts.x.ring);
    ySlider.setBounds (parts.y.ring);
    // The row is consumed whole.
    row = {};
}

VectorSpaceEditor::VectorSpaceEditor (IComponentData& data, int vectorSpace)
    : shapeSelector (data, VectorSpaceController::makeShapeParameterId (vectorSpace).toIdentifier()),
      tooltips (data)
{
    for (int t = 1; t <= 4; ++t)
        transformEditors[(size_t) t - 1] = std::make_unique<TransformEditor> (data, TransformController::makeParameterIds (vectorSpace, t));
    tooltips.add (shapeSelector, "Vector Space " + juce::String (vectorSpace) + " Initial Shape");
}

VectorSpaceEditor::~VectorSpaceEditor() = default;

void VectorSpaceEditor::layout (juce::Rectangle<int>& area)
{
    for (auto& transform : transformEditors)
    {
        // Each transform in turn takes a 35 px strip off the top, and the shape selector takes the
        // fifth.
        auto row = layouts::takeTop (area, 35);
        transform->layout (row);
    }
    shapeSelector.setBounds (layouts::takeTop (area, 35));
}
} // namespace qvl
