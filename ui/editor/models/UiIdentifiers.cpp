/*
 * Defines the identifiers declared in the header; each string is the exact name that a property or
 * child type carries in the tree, so changing one changes what stored or listening code finds.
 */
#include "ui/editor/models/UiIdentifiers.h"

namespace qvl::ui
{
const juce::Identifier uiModelType ("QuorvelUiModel");
const juce::Identifier lfoEditorExpanded ("LfoEditorExpanded");
const juce::Identifier transformEditorExpanded ("TransformEditorExpanded");
const juce::Identifier wrapperType ("WrapperType");
const juce::Identifier wrapperTypeDesc ("WrapperTypeDesc");
// Also the type of UiModel's scale choice list, as themeColour is the type of its colour list.
const juce::Identifier scale ("Scale");
const juce::Identifier themeColour ("ThemeColour");
const juce::Identifier tooltip ("Tooltip");
const juce::Identifier hoveredParameter ("HoveredParameter");
const juce::Identifier monoModulatorsModelType ("QuorvelMonoModulatorsModel");
const juce::Identifier modulationsModelType ("ModulationsModel");
const juce::Identifier parameterValuesModelType ("ParameterValuesModel");

const juce::Identifier choiceType ("choice");
const juce::Identifier choiceText ("ChoiceParameterModel_Choice_Text");
const juce::Identifier choiceValue ("value");
} // namespace qvl::ui
