#pragma once

#include <juce_core/juce_core.h>

namespace qvl::ui
{
// Names of the UI-model tree, its properties and its choice lists; the mono-modulators tree.
extern const juce::Identifier uiModelType;
extern const juce::Identifier lfoEditorExpanded;
extern const juce::Identifier transformEditorExpanded;
extern const juce::Identifier wrapperType;
extern const juce::Identifier wrapperTypeDesc;
extern const juce::Identifier scale;
extern const juce::Identifier themeColour;
extern const juce::Identifier tooltip;
extern const juce::Identifier hoveredParameter;
extern const juce::Identifier monoModulatorsModelType;
extern const juce::Identifier modulationsModelType;
extern const juce::Identifier parameterValuesModelType;

// One entry of a choice list: its child type, the text a selector shows, what choosing it copies.
extern const juce::Identifier choiceType;
extern const juce::Identifier choiceText;
extern const juce::Identifier choiceValue;
} // namespace qvl::ui
