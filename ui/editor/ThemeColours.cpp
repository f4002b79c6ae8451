#include "ui/editor/ThemeColours.h"

namespace qvl
{
void applyThemeColour (juce::LookAndFeel& lookAndFeel, bool accentVariant, const juce::Colour& accent)
{
    const auto tint = juce::Colours::white.interpolatedWith (accent, 0.2f);

    lookAndFeel.setColour (toColourId (ThemeColourId::Normal), tint.darker (accentVariant ? 0.1f : 0.4f));
    lookAndFeel.setColour (toColourId (ThemeColourId::Disabled), tint.darker (accentVariant ? 0.2f : 0.8f));
    lookAndFeel.setColour (toColourId (ThemeColourId::MouseOver), tint);
    lookAndFeel.setColour (toColourId (ThemeColourId::Background), accentVariant ? accent : neutralBackgroundColour);
    lookAndFeel.setColour (juce::Label::textColourId, lookAndFeel.findColour (toColourId (ThemeColourId::Normal)));
}

juce::Colour findComponentColour (const juce::Component& component, int colourId)
{
    if (component.isColourSpecified (colourId))
        return component.findColour (colourId);

    // Asked first, so that a missing id never reaches the look-and-feel's assertion.
    auto& lookAndFeel = component.getLookAndFeel();
    if (lookAndFeel.isColourSpecified (colourId))
        return lookAndFeel.findColour (colourId);

    return juce::Colours::black;
}

juce::Colour findComponentColour (const juce::Component& component, ThemeColourId colourId)
{
    return findComponentColour (component, toColourId (colourId));
}

juce::Colour findStateColour (const juce::Component& component)
{
    if (! component.isEnabled())
        return findComponentColour (component, ThemeColourId::Disabled);

    if (component.isMouseOverOrDragging())
        return findComponentColour (component, ThemeColourId::MouseOver);

    return findComponentColour (component, ThemeColourId::Normal);
}
} // namespace qvl
