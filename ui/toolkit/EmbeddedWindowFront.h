#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace exl
{
// JUCE's X11 windowing keeps one parent position for all embedded windows of a process, so two
// plug-in windows in one host look to it as if they lay on top of each other, and the one it
// takes for the front window receives the other's pointer: hover and tooltips land in the wrong
// editor. Called whenever JUCE asks whether a point lies in `window` (a component on the
// desktop), this makes it JUCE's front window when the X pointer really is over it.
void bringToFrontWhenPointerIsOver (juce::Component& window);
} // namespace exl
