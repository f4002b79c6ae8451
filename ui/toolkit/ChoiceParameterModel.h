#pragma once

#include "ui/toolkit/ParameterHandler.h"
#include "ui/toolkit/SelectionModel.h"

namespace exl
{
// A choice parameter as a list of options ("Choice" children of a "ChoiceParameterModel"
// tree; an "Error" tree without options for a parameter that is not discrete). The selection
// follows the parameter by polling; a newly chosen option is written back in one gesture, and
// only when it differs from the parameter's current option, so that host automation, preset
// loads and re-picking the current option write nothing.
class ChoiceParameterModel : private juce::Timer
{
public:
    explicit ChoiceParameterModel (juce::RangedAudioParameter* parameter);
    ~ChoiceParameterModel() override;

    juce::ValueTree getTree() const { return tree; }

    // Polls every 16 ms from now on.
    void startPolling();
    // One poll at once, as the timer runs it.
    void poll();

    // The option index the parameter's normalised value stands for.
    int currentIndex() const;

private:
    void timerCallback() override { poll(); }

    class ParameterSync : public SelectionModelListener
    {
    public:
        ParameterSync (ChoiceParameterModel& model, juce::ValueTree list, juce::RangedAudioParameter* parameter);
        void selectionChanged (juce::ValueTree selectedChild) override;

    private:
        ChoiceParameterModel& model;
        ParameterHandler handler;
    };

    juce::RangedAudioParameter* parameter;
    juce::ValueTree tree;
    SelectionModel selectionModel;
    int lastIndex = 0;
    std::unique_ptr<ParameterSync> parameterSync;

    JUCE_DECLARE_NON_COPYABLE (ChoiceParameterModel)
};
} // namespace exl
