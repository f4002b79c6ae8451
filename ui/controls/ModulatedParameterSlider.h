#pragma once

#include "parameters/ParameterId.h"
#include "ui/controls/TerminalSlider.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <memory>

namespace qvl
{
// A modulatable parameter's knob, the ring around it and the amount popup that opens when the
// pointer enters the knob. A group, not a component: the owner adds and places its parts.
// One popup at a time: entering a knob writes the UI model's "HoveredParameter", and every
// other control closes its popup.
class ModulatedParameterSlider
{
public:
    ModulatedParameterSlider (IComponentData& data, const ParameterId& id);
    ~ModulatedParameterSlider();

    void addToParent (juce::Component& parent);
    void setBounds (juce::Rectangle<int> area);
    void addMouseListener (juce::MouseListener& listener);

    const bool isEffectParameter;
    std::unique_ptr<TerminalSlider> slider;
    std::unique_ptr<juce::Component> visualizer;

    exl::PopupClient& getPopupClient() noexcept { return popupClient; }

private:
    void hovered (bool isOver);
    void hoveredParameterChanged (const juce::String& hoveredId);
    void findHost();

    IComponentData& data;
    ParameterId id;
    std::unique_ptr<exl::MouseHoverListener> mouseHover;
    exl::PopupClient popupClient;
    exl::ValueTreeCallbacks uiModelCallbacks;

    JUCE_DECLARE_NON_COPYABLE (ModulatedParameterSlider)
};
} // namespace qvl
