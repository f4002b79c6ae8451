#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvl
{
// Colour ids of the theme in a look-and-feel; plain int ids of juce::LookAndFeel::setColour.
enum class ThemeColourId : int
{
    Normal = 0,
    Disabled = 1,
    MouseOver = 2,
    Background = 3
};

constexpr int toColourId (ThemeColourId id) noexcept { return static_cast<int> (id); }

// The accent before the user chooses one.
inline const juce::Colour defaultThemeColour { 0xFF642B36 };
// Background of the neutral variant.
inline const juce::Colour neutralBackgroundColour { 0xFF222222 };
// Fill of every popup's content.
inline const juce::Colour popupBackgroundColour { 0xBF000000 };

// Sets the four theme colours derived from the accent, and the label text colour, in the
// look-and-feel. The accent variant uses the accent as background, the neutral one dark grey.
void applyThemeColour (juce::LookAndFeel& lookAndFeel, bool accentVariant, const juce::Colour& accent);

// The property a component keeps its own colour for an id in (JUCE's "jcclr_" and the id in
// hex). JUCE makes it anew, through its string pool, on every colour lookup.
juce::Identifier colourProperty (int colourId);

// The component's own colour for the id when it has one, else that of the look-and-feel it
// uses, else opaque black.
juce::Colour findComponentColour (const juce::Component& component, int colourId);
juce::Colour findComponentColour (const juce::Component& component, ThemeColourId colourId);

// Disabled when it or a parent is disabled, MouseOver while a mouse is over it or a drag is
// under way on it, else Normal.
juce::Colour findStateColour (const juce::Component& component);
} // namespace qvl
