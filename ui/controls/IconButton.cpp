/*
 * Two buttons that paint themselves in the colour `findStateColour` gives for their state: one
 * draws an `Icon` across its whole area, the other draws its text with the drop-down underline.
 * The underline drawing is a free function, so other controls can share it.
 */
#include "ui/controls/IconButton.h"

#include "ui/editor/ThemeColours.h"

namespace qvl
{
IconButton::IconButton (const char* svgText) : juce::Button ("IconButton"), icon (svgText, false)
{
}

IconButton::~IconButton() = default;

void IconButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (findStateColour (*this));
    // The icon draws where `bounds` says, so the bounds are refreshed on every paint to follow
    // resizing.
    icon.bounds = getLocalBounds().toFloat();
    icon.draw (g);
}

TextButton::TextButton() : juce::Button ("TextButton")
{
}

TextButton::~TextButton() = default;

void TextButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (findStateColour (*this));
    drawDropDownText (g, getLocalBounds(), getButtonText());
}

void drawDropDownText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    // Example: a 100 x 24 area gives r = (2, 2, 96, 20). An area narrower or shorter than 4 px
    // clamps to zero size instead of going negative.
    const juce::Rectangle<float> r ((float) area.getX() + 2.0f, (float) area.getY() + 2.0f,
                                    (float) juce::jmax (0, area.getWidth() - 4), (float) juce::jmax (0, area.getHeight() - 4));
    g.drawText (text, r, juce::Justification::centred, true);

    // The ticks rise 20% of r's height. With the 20-high r above, top = 2 + 16 = 18 and bottom =
    // 22, so the ends turn up 4 px.
    const auto top = r.getY() + juce::jmin (r.getHeight(), 0.8f * r.getHeight());
    const auto bottom = r.getBottom();
    juce::Path underline;
    underline.startNewSubPath (r.getX(), top);
    underline.lineTo (r.getX(), bottom);
    underline.lineTo (r.getRight(), bottom);
    underline.lineTo (r.getRight(), top);
    // A 1-px line with mitered corners and butt ends, so the ticks end flush with r.
    g.strokePath (underline, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace qvl
