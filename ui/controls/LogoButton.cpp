/*
 * Sets the theme's Normal colour on the graphics, then draws the logo icon stretched over the
 * whole button.
 */
#include "ui/controls/LogoButton.h"

#include "QuorvelResources.h"
#include "ui/editor/ThemeColours.h"

namespace qvl
{
LogoButton::LogoButton() : icon (QuorvelResources::quorvel_logo_svg, false)
{
}

LogoButton::~LogoButton() = default;

void LogoButton::paint (juce::Graphics& g)
{
    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    // The bounds are taken again on each paint, so a resize needs no handler of its own.
    icon.bounds = getLocalBounds().toFloat();
    icon.draw (g);
}
} // namespace qvl
