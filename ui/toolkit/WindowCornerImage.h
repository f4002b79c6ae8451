#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace exl
{
// An image seen as though it lay at a corner of a larger one, the window: drawing through it at
// the window's own physical coordinates writes into the image. The renderer places anti-aliased
// edges by the coordinates it computes, so a picture drawn this way holds the very pixels that
// drawing it in the window gives; drawn at its own origin, an edge may fall a step of coverage
// apart. Draws only inside the image.
juce::Image windowCornerImage (juce::Image target, juce::Point<int> cornerInWindow);

// Where a point of a component lies in its window's physical pixels, for a context that draws
// the component at `contextScale` physical pixels a unit. That scale already holds the transforms
// between the component and the window (an editor scaled by its host); the window's own scale
// is what is left of it.
juce::Point<float> inWindowPixels (const juce::Component& component, juce::Point<float> point, float contextScale);

// Within a thousandth of a whole pixel.
bool isWholePixel (float coordinate);
} // namespace exl
