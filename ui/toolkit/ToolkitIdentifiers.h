#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace exl
{
// Property names shared by the selection model, the choice models and every list of options.
// Inline, so that they exist before any other static object of a translation unit uses them.
inline const juce::Identifier SelectionModel_Selected { "SelectionModel_Selected" };
inline const juce::Identifier SelectionModel_RequestSelection { "SelectionModel_RequestSelection" };
inline const juce::Identifier ChoiceParameterModel_Choice_Text { "ChoiceParameterModel_Choice_Text" };
inline const juce::Identifier ChoiceParameterModel_Choice_Index { "ChoiceParameterModel_Choice_Index" };
} // namespace exl
