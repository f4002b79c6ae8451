#pragma once

#include "dsp/modulation/LfoModulatorController.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/EmphasisArea.h"
#include "ui/controls/ModulatedParameterSlider.h"
#include "ui/controls/ToggleButton.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/Tooltips.h"
#include "ui/editor/models/ModulationsModel.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <vector>

namespace qvl
{
// The row of one LFO: title over a live trace of its output, toggle, shape and sync-type
// drop-downs and its rate and scale. A group whose parts are children of the main editor;
// hovering any part shows where the LFO modulates, and the row lights up while it is shown.
class LfoEditor
{
public:
    LfoEditor (IComponentData& data, const LfoModulatorController::ParameterIds& ids);
    ~LfoEditor();

    void addToParent (juce::Component& parent);
    // Places the parts in the row and consumes it.
    void layout (juce::Rectangle<int>& area);

    // The LFO's recent outputs, newest first, at most 2·width − 1 of them.
    class Wave : public juce::Component
    {
    public:
        Wave();
        void paint (juce::Graphics& g) override;
        // One sample per notification of the mono-modulator listener.
        void push (float sample);

        std::vector<float> history;

    private:
        // Asked since the last paint: a repaint pending needs no second request.
        bool repaintAsked = false;
    };

    juce::Label title;
    ToggleButton enableButton;
    DropDownButton shapeSelector;
    DropDownButton syncTypeSelector;
    ModulatedParameterSlider frequencySlider;
    ModulatedParameterSlider scaleSlider;
    Wave wave;
    EmphasisArea emphasisArea;
    ModulationsModel::MouseListener hoverListener;
    MonoModulatorId modulator;
    ModulationsModel::State modulationsState;
    exl::ValueTreeCallbacks parameterValues;
    MonoModulatorsModel::Listener monoListener;
    Tooltips tooltips;

private:
    void setEnabled (bool enabled);

    bool lfoEnabled = false;

    JUCE_DECLARE_NON_COPYABLE (LfoEditor)
};
} // namespace qvl
