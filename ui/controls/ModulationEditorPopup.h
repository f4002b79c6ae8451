#pragma once

#include "parameters/ParameterId.h"
#include "ui/controls/ModulationSlider.h"
#include "ui/controls/SliderLabel.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/PopupHost.h"

#include <memory>
#include <vector>

namespace qvl
{
// The strip of amount knobs that opens over a modulated knob, one per amount parameter with
// its source's short name under it, and for a non-effect parameter its value label above. It
// lets the pointer through over its anchor and closes itself when the pointer strays.
class ModulationEditorPopup : public juce::Component, private juce::Timer, private juce::ComponentListener
{
public:
    // The popup refers to itself by its host and id, so it never needs the control that
    // opened it, which may be gone first.
    ModulationEditorPopup (IComponentData& data, juce::Component& anchor, const ParameterId& id, exl::IPopupHost& host, int popupId);
    ~ModulationEditorPopup() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    struct AmountKnob
    {
        AmountKnob (IComponentData& data, const juce::Identifier& amountId);
        ModulationSlider slider;
        juce::Label sourceLabel;
    };

    class SliderLabelPopup : public juce::Component
    {
    public:
        SliderLabelPopup (IComponentData& data, const juce::Identifier& modulatedId);
        void paint (juce::Graphics& g) override;
        void resized() override;

        SliderLabel label;
    };

    int getNumAmounts() const noexcept { return (int) amountSliders.size(); }
    AmountKnob& getAmount (int index) { return *amountSliders[(size_t) index]; }
    SliderLabelPopup* getLabelPopup() const noexcept { return labelPopup.get(); }
    bool isClosing() const noexcept { return isTimerRunning(); }

    // Source names as badges and labels show them: "Lfo3" gives "L3", "VectorSpace1X" "V1X".
    static juce::String shortSourceName (const juce::String& source);

private:
    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;
    void close();
    juce::Rectangle<int> anchorArea() const;

    juce::WeakReference<juce::Component> anchor;
    ParameterId parameterId;
    exl::IPopupHost& host;
    int popupId;
    std::vector<std::unique_ptr<AmountKnob>> amountSliders;
    std::unique_ptr<SliderLabelPopup> labelPopup;
    Tooltips tooltips;

    JUCE_DECLARE_NON_COPYABLE (ModulationEditorPopup)
};
} // namespace qvl
