/*
 * Builds a tree of options from a discrete parameter and keeps a selection model over it in step
 * with that parameter in both directions. A 16 ms timer polls the parameter's index and requests
 * the selection of the matching child. ParameterSync hears selection changes and writes the chosen
 * index back in one gesture. Both paths share lastIndex, so each treats the other's change as
 * already known.
 */
#include "ui/toolkit/ChoiceParameterModel.h"

#include "ui/toolkit/ToolkitIdentifiers.h"

#include <cmath>

namespace exl
{
namespace
{
juce::ValueTree makeOptions (const juce::RangedAudioParameter& parameter)
{
    if (! parameter.isDiscrete())
        return juce::ValueTree ("Error");

    juce::ValueTree list ("ChoiceParameterModel");
    for (int i = 0; i < parameter.getNumSteps(); ++i)
    {
        juce::ValueTree option ("Choice");
        option.setProperty (ChoiceParameterModel_Choice_Index, i, nullptr);
        // Each option's text is what the parameter shows for the normalised value of index i, cut
        // to at most 1000 characters.
        option.setProperty (ChoiceParameterModel_Choice_Text, parameter.getText (parameter.convertTo0to1 ((float) i), 1000), nullptr);
        list.appendChild (option, nullptr);
    }
    return list;
}
} // namespace

ChoiceParameterModel::ChoiceParameterModel (juce::RangedAudioParameter* parameterToUse)
    : parameter (parameterToUse),
      tree (makeOptions (*parameterToUse)),
      selectionModel (tree),
      lastIndex (currentIndex())
{
    // Selected before the write-back exists: building the model writes nothing.
    selectionModel.requestSelection (tree.getChild (lastIndex));
    parameterSync = std::make_unique<ParameterSync> (*this, tree, parameter);
}

ChoiceParameterModel::~ChoiceParameterModel()
{
    // The timer stops first, so no poll can request a selection while the write-back listener is
    // being destroyed.
    stopTimer();
    parameterSync.reset();
}

void ChoiceParameterModel::startPolling()
{
    startTimer (16);
}

// A choice with four options has the range 0 to 3, so a normalised 0.5 gives 1.5, which rounds to
// 2.
int ChoiceParameterModel::currentIndex() const
{
    // Halves away from zero.
    return (int) std::lround (parameter->convertFrom0to1 (parameter->getValue()));
}

void ChoiceParameterModel::poll()
{
    const auto index = currentIndex();
    if (index == lastIndex)
        return;

    // An index beyond the options selects nothing and keeps the previous selection.
    selectionModel.requestSelection (tree.getChild (index));
    lastIndex = index;
}

ChoiceParameterModel::ParameterSync::ParameterSync (ChoiceParameterModel& modelToSync, juce::ValueTree list,
                                                    juce::RangedAudioParameter* parameterToWrite)
    : SelectionModelListener (std::move (list)),
      model (modelToSync),
      handler (parameterToWrite)
{
}

void ChoiceParameterModel::ParameterSync::selectionChanged (juce::ValueTree selectedChild)
{
    const auto index = static_cast<int> (selectedChild[ChoiceParameterModel_Choice_Index]);
    // A selection that only follows the parameter must not echo back to it as an edit.
    if (index == model.currentIndex())
        return;

    handler.beginChangeGesture();
    handler.setValue ((float) index);
    handler.endChangeGesture();
    // Recording the new index means the next poll finds no change and does not request the same
    // selection again.
    model.lastIndex = model.currentIndex();
}
} // namespace exl
