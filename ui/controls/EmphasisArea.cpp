/*
 * Paints nothing unless `emphasised`; otherwise it fills the whole area with a rounded rectangle
 * in the theme's Normal colour at low alpha.
 */
#include "ui/controls/EmphasisArea.h"

#include "ui/editor/ThemeColours.h"

namespace qvl
{
EmphasisArea::~EmphasisArea() = default;

void EmphasisArea::paint (juce::Graphics& g)
{
    if (! emphasised)
        return;

    g.setColour (findComponentColour (*this, ThemeColourId::Normal).withAlpha ((juce::uint8) 0x26));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
}
} // namespace qvl
