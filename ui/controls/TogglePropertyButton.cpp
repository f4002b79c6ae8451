/*
 * Draws a collapsible section header and flips a bool property of the stored tree on a left click.
 * The tree is the only state: isOn reads the property back to choose the arrow, and anything else
 * watching that property sees the change.
 */
#include "ui/controls/TogglePropertyButton.h"

#include "QuorvelResources.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
TogglePropertyButton::TogglePropertyButton (juce::ValueTree treeToUse, const juce::Identifier& propertyToUse, const juce::String& title)
    : tree (std::move (treeToUse)),
      property (propertyToUse),
      text (title),
      clickListener (*this),
      repaintOnMouse (*this),
      collapsedIcon (QuorvelResources::arrow_right_svg, false),
      expandedIcon (QuorvelResources::arrow_down_svg, false)
{
    clickListener.onClick = [this] (const juce::ModifierKeys& modifiers)
    {
        // Only left clicks flip the property. A missing property reads as false, so the first
        // click sets it true; no undo manager is passed.
        if (modifiers.isLeftButtonDown())
            tree.setProperty (property, ! (bool) tree.getProperty (property), nullptr);
    };
}

TogglePropertyButton::~TogglePropertyButton() = default;

void TogglePropertyButton::paint (juce::Graphics& g)
{
    g.setColour (findComponentColour (*this, isMouseOverOrDragging() ? ThemeColourId::MouseOver : ThemeColourId::Normal));

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto s = juce::jmin (w, h);

    auto& icon = isOn() ? expandedIcon : collapsedIcon;
    // The icon's width follows the square side and its height the full height, each less 10 px.
    icon.bounds = { 5.0f, 5.0f, juce::jmax (0.0f, s - 10.0f), juce::jmax (0.0f, h - 10.0f) };
    icon.draw (g);

    // The text starts after the icon square and is never wider than the width that remains.
    const auto textWidth = juce::jmin (w - s, std::ceil (g.getCurrentFont().getStringWidthFloat (text)));
    g.drawText (text, juce::Rectangle<float> (s, 0.0f, textWidth, h), juce::Justification::left, true);

    const auto rest = w - s - textWidth;
    // The rule starts up to 6 px after the text and runs to the right edge at half height. For
    // example, w = 200, h = 20 and a 50 px text give a line from 76 to 200 at y = 10.
    const auto x1 = s + textWidth + juce::jmin (rest, 6.0f);
    const auto y = h - juce::jmin (h, 0.5f * h);
    g.drawLine (x1, y, w, y);
}
} // namespace qvl
