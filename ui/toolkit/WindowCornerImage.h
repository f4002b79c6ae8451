#pragma once

#include <juce_graphics/juce_graphics.h>

namespace exl
{
// An image seen as though it lay at a corner of a larger one, the window: drawing through it at
// the window's own physical coordinates writes into the image. The renderer places anti-aliased
// edges by the coordinates it computes, so a picture drawn this way holds the very pixels that
// drawing it in the window gives; drawn at its own origin, an edge may fall a step of coverage
// apart. Draws only inside the image.
juce::Image windowCornerImage (juce::Image target, juce::Point<int> cornerInWindow);
} // namespace exl
