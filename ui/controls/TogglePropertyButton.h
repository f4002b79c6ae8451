#pragma once

#include "ui/controls/Icon.h"
#include "ui/toolkit/MouseHelpers.h"

#include <juce_data_structures/juce_data_structures.h>

namespace qvl
{
// A header line: an arrow, a title and a rule. A left click flips a bool property of a tree;
// the arrow points down while it is true.
class TogglePropertyButton : public juce::Component
{
public:
    TogglePropertyButton (juce::ValueTree tree, const juce::Identifier& property, const juce::String& text);
    ~TogglePropertyButton() override;

    void paint (juce::Graphics& g) override;

    const juce::ValueTree& getTree() const noexcept { return tree; }
    const juce::Identifier& getProperty() const noexcept { return property; }
    bool isOn() const { return tree.getProperty (property); }

private:
    juce::ValueTree tree;
    juce::Identifier property;
    juce::String text;
    exl::MouseClickListener clickListener;
    exl::MouseEventRepaint repaintOnMouse;
    Icon collapsedIcon;
    Icon expandedIcon;

    JUCE_DECLARE_NON_COPYABLE (TogglePropertyButton)
};
} // namespace qvl
