/*
 * Derives the theme colours of a look-and-feel from one accent colour, and looks colours up for a
 * component. A lookup tries, in turn, the component's own colour, then its look-and-feel's colour,
 * then opaque black. The theme-id overload reads the component's property through identifiers
 * built once at start-up. findStateColour picks Disabled, MouseOver or Normal from the component's
 * state and looks that id up the same way.
 */
#include "ui/editor/ThemeColours.h"

#include <array>

namespace qvl
{
juce::Identifier colourProperty (int colourId)
{
    // Gives the hex digits without a prefix: id 3 gives "jcclr_3", and id 255 gives "jcclr_ff".
    return "jcclr_" + juce::String::toHexString (colourId);
}

namespace
{
// Built once at static initialisation and indexed by toColourId, so each of the four enum values
// 0..3 has its own entry.
const std::array<juce::Identifier, 4> themeColourProperties { colourProperty (0), colourProperty (1), colourProperty (2),
                                                              colourProperty (3) };
} // namespace

void applyThemeColour (juce::LookAndFeel& lookAndFeel, bool accentVariant, const juce::Colour& accent)
{
    // A tint 20% of the way from white toward the accent, which the Normal and Disabled colours
    // below are darkened from.
    const auto tint = juce::Colours::white.interpolatedWith (accent, 0.2f);

    // darker scales each channel by 1 / (1 + amount): with 0.4 a channel of 255 becomes about 182,
    // and with 0.1 about 232.
    lookAndFeel.setColour (toColourId (ThemeColourId::Normal), tint.darker (accentVariant ? 0.1f : 0.4f));
    lookAndFeel.setColour (toColourId (ThemeColourId::Disabled), tint.darker (accentVariant ? 0.2f : 0.8f));
    lookAndFeel.setColour (toColourId (ThemeColourId::MouseOver), tint);
    lookAndFeel.setColour (toColourId (ThemeColourId::Background), accentVariant ? accent : neutralBackgroundColour);
    // Reads back the Normal colour set above, so this line has to stay after that setColour call.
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
    // As the other overload, with the property's identifier made once: rings, traces and knobs
    // look their colour up on every paint.
    const auto id = toColourId (colourId);
    // The stored var holds the colour as a signed int and is cast back to 32-bit ARGB.
    if (auto* own = component.getProperties().getVarPointer (themeColourProperties[(size_t) id]))
        return juce::Colour ((juce::uint32) static_cast<int> (*own));

    auto& lookAndFeel = component.getLookAndFeel();
    if (lookAndFeel.isColourSpecified (id))
        return lookAndFeel.findColour (id);

    return juce::Colours::black;
}

juce::Colour findStateColour (const juce::Component& component)
{
    // Disabled is tested first, so a disabled component under the mouse still gets the Disabled
    // colour.
    if (! component.isEnabled())
        return findComponentColour (component, ThemeColourId::Disabled);

    if (component.isMouseOverOrDragging())
        return findComponentColour (component, ThemeColourId::MouseOver);

    return findComponentColour (component, ThemeColourId::Normal);
}
} // namespace qvl
