/*
 * Draws each option of a parameter's choice selector as a rounded button in the selector's state
 * colour, filled more strongly when selected than when hovered, with options 6 px apart.
 */
#include "ui/controls/ChoiceSelector.h"

#include "ui/editor/ThemeColours.h"

namespace qvl
{
ChoiceSelector::ChoiceSelector (juce::RangedAudioParameter* parameter) : exl::ChoiceSelector (parameter)
{
    gap = 6;
    // Lays the options out again so the new gap takes effect.
    resized();
}

ChoiceSelector::~ChoiceSelector() = default;

void ChoiceSelector::paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                                  bool mouseOver, bool selected)
{
    // Each inset is capped at half the size so a very small option never gets a negative width or
    // height.
    auto b = bounds.reduced (juce::jmin (2.0f, bounds.getWidth() / 2.0f), juce::jmin (2.0f, bounds.getHeight() / 2.0f));
    const auto colour = findStateColour (*this);

    if (selected || mouseOver)
    {
        // Alpha 0x40 for the selected option, the fainter 0x1A for hover only.
        g.setColour (colour.withAlpha ((juce::uint8) (selected ? 0x40 : 0x1A)));
        g.fillRoundedRectangle (b, 5.0f);
    }

    b = b.reduced (juce::jmin (6.0f, b.getWidth() / 2.0f), juce::jmin (6.0f, b.getHeight() / 2.0f));
    g.setColour (colour);
    g.drawText (text, b, juce::Justification::centred, true);
}
} // namespace qvl
