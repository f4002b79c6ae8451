#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace qvl::layouts
{
using Box = juce::Rectangle<int>;

// Takes up to n px (never less than 0) from a side of the area and returns that strip.
Box takeLeft (Box& area, int n);
Box takeRight (Box& area, int n);
Box takeTop (Box& area, int n);
Box takeBottom (Box& area, int n);

// A knob with its value label: the label along the bottom (up to 30 px), the ring in the
// centred square above it, the knob inset by 7 px for effect parameters, 5 px otherwise.
struct KnobCell
{
    Box label, ring, knob;
};
KnobCell knobCell (Box area, bool effectParameter);
// The ring and knob of a square without a label.
KnobCell knobSquare (Box square, bool effectParameter);

// The effect editors' grid inside an editor of the size: the work area inset by 6 px, the
// column unit c = (W − 12) / 3; three columns of c, (R − 6) / 2 and the rest with 6 px
// gaps, or two columns of c centred as one block.
std::array<Box, 3> effectColumns (int width, int height);
std::array<Box, 2> centredEffectColumns (int width, int height);

// The middle column of the distortion editor: the type label along the bottom, six buttons
// in three rows of two (types 0 and 1, 2 and 3, 4 and 5).
struct TypeButtonGrid
{
    Box label;
    std::array<Box, 6> buttons;
};
TypeButtonGrid distortionTypeGrid (Box column);
// The filter editor's: two rows of two, centred vertically over the label.
TypeButtonGrid filterTypeGrid (Box column);
// The filter's Order selector in the third column: two rows' height of a four-row grid, centred.
Box filterOrderBounds (Box column);

// One transform row: options button, toggle, type drop-down, X and Y knobs.
struct TransformRow
{
    Box options, enable, type;
    KnobCell x, y;
};
TransformRow transformRow (Box row);

// One LFO row: the emphasis around it, title and trace, toggle, two drop-downs, two knobs.
struct LfoRow
{
    Box emphasis, title, enable, shape, syncType;
    KnobCell frequency, scale;
};
LfoRow lfoRow (Box row);
} // namespace qvl::layouts
