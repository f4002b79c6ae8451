#pragma once

#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace qvl
{
class IComponentData;

// Writes the text of the registered component under the mouse into the UI model's "Tooltip",
// and an empty text when the mouse leaves it.
class Tooltips : private juce::MouseListener
{
public:
    explicit Tooltips (IComponentData& data);
    ~Tooltips() override;

    // A later text for the same component replaces the earlier one.
    void add (juce::Component& component, juce::String text);
    // A null component is ignored.
    void add (juce::Component* component, const juce::String& text);

private:
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::ValueTree uiModel;
    // Held safely: a registered component destroyed first is skipped when unregistering.
    std::map<juce::Component*, std::pair<juce::Component::SafePointer<juce::Component>, juce::String>> texts;

    JUCE_DECLARE_NON_COPYABLE (Tooltips)
};

// The tooltip line: shows "Tooltip" at once when a text arrives, and keeps it for 5000 ms
// after the text is emptied. Its owner adds and places the label.
class TooltipComponent : private juce::Timer
{
public:
    explicit TooltipComponent (IComponentData& data);
    ~TooltipComponent() override;

    static constexpr int clearDelayMs = 5000;

    juce::Label label;

private:
    void timerCallback() override;

    exl::ValueTreeCallbacks uiModelCallbacks;

    JUCE_DECLARE_NON_COPYABLE (TooltipComponent)
};
} // namespace qvl
