#include "ui/editor/EditorLookAndFeel.h"

#include "ui/editor/ThemeColours.h"

namespace qvl
{
namespace
{
const juce::Identifier outlineProperty = colourProperty (juce::Label::outlineColourId);
const juce::Identifier backgroundProperty = colourProperty (juce::Label::backgroundColourId);
const juce::Identifier textProperty = colourProperty (juce::Label::textColourId);

// The label's colour as Label::findColour gives it (its own, else its look-and-feel's), without
// making the property's identifier anew: the LFO titles are drawn on every frame.
juce::Colour labelColour (const juce::Label& label, int colourId, const juce::Identifier& property)
{
    if (auto* own = label.getProperties().getVarPointer (property))
        return juce::Colour ((juce::uint32) static_cast<int> (*own));
    return label.getLookAndFeel().findColour (colourId);
}
} // namespace

void EditorLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto outline = labelColour (label, juce::Label::outlineColourId, outlineProperty);
    if (label.isBeingEdited() || ! outline.isTransparent())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // JUCE's drawing less the outline, which in a transparent colour leaves every pixel as it is.
    g.fillAll (labelColour (label, juce::Label::backgroundColourId, backgroundProperty));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const juce::Font font (getLabelFont (label));
    g.setColour (labelColour (label, juce::Label::textColourId, textProperty).withMultipliedAlpha (alpha));
    g.setFont (font);
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}
} // namespace qvl
