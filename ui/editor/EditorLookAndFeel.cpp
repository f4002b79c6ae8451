#include "ui/editor/EditorLookAndFeel.h"

namespace qvl
{
void EditorLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto outline = label.findColour (juce::Label::outlineColourId);
    if (label.isBeingEdited() || ! outline.isTransparent())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    // JUCE's drawing less its fills in transparent colours, which leave every pixel as it is.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const juce::Font font (getLabelFont (label));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}
} // namespace qvl
