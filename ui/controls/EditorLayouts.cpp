/*
 * Computes the pixel rectangles of the effect, transform and LFO editors by cutting strips off a
 * Box with the clamped take helpers. Each function is pure: it takes a size or an area and returns
 * named rectangles, and callers set component bounds from them in resized(). Gaps are 6 px and
 * value-label strips 30 px throughout. Every take and inset is clamped, so an editor that is too
 * small or has zero size gets empty boxes instead of negative widths.
 */
#include "ui/controls/EditorLayouts.h"

namespace qvl::layouts
{
namespace
{
// Limits n to 0..max(available, 0): n = 40 with 25 available gives 25, n = -3 gives 0, and a
// negative available gives 0.
int clampTake (int n, int available) { return juce::jlimit (0, juce::jmax (available, 0), n); }

// Splits a row into two buttons with a 6 px gap. The left one gets (w − 6) / 2 rounded down and
// the right one gets the rest, which is written through the out parameter: w = 101 gives 47 and
// 48.
Box twoButtonRow (Box row, Box& right)
{
    const auto w = row.getWidth();
    auto left = takeLeft (row, (w - 6) / 2);
    takeLeft (row, 6);
    right = row;
    return left;
}
} // namespace

// removeFromLeft shrinks the area in place, so successive takes walk across it and the caller
// keeps what remains.
Box takeLeft (Box& area, int n) { return area.removeFromLeft (clampTake (n, area.getWidth())); }
Box takeRight (Box& area, int n) { return area.removeFromRight (clampTake (n, area.getWidth())); }
Box takeTop (Box& area, int n) { return area.removeFromTop (clampTake (n, area.getHeight())); }
Box takeBottom (Box& area, int n) { return area.removeFromBottom (clampTake (n, area.getHeight())); }

// The ring is the whole square and the label stays empty. The knob is inset k px on every side: a
// 60 px square gives a 46 px knob at offset 7 for an effect parameter.
KnobCell knobSquare (Box square, bool effectParameter)
{
    const auto k = effectParameter ? 7 : 5;
    Box knob (square.getX() + k, square.getY() + k, juce::jmax (0, square.getWidth() - 2 * k), juce::jmax (0, square.getHeight() - 2 * k));
    return { {}, square, knob };
}

KnobCell knobCell (Box area, bool effectParameter)
{
    // The label is cut first so the square fits the height left above it. An 80×100 area gives an
    // 80×30 label, s = 70, and a square offset 5 px from the left.
    const auto label = takeBottom (area, 30);
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const Box square (area.getX() + (area.getWidth() - s) / 2, area.getY() + (area.getHeight() - s) / 2, s, s);
    auto cell = knobSquare (square, effectParameter);
    cell.label = label;
    return cell;
}

namespace
{
// Insets the editor by 6 px on each side: 800×200 gives a 788×188 box at (6, 6).
Box workArea (int width, int height) { return { 6, 6, juce::jmax (0, width - 12), juce::jmax (0, height - 12) }; }
// Removes the two 6 px column gaps before dividing by three: a width of 788 gives c = (788 − 12) /
// 3 = 258.
int columnUnit (const Box& area) { return juce::jmax (0, (area.getWidth() - 12) / 3); }
} // namespace

// With W = 788 and c = 258, 530 px remain after the first column. The gap leaves 524, the second
// column gets (524 − 6) / 2 = 259, and after the next gap the third gets the remaining 259, so
// rounding leftovers land in the last column.
std::array<Box, 3> effectColumns (int width, int height)
{
    auto area = workArea (width, height);
    const auto c = columnUnit (area);
    std::array<Box, 3> columns;
    columns[0] = takeLeft (area, c);
    takeLeft (area, 6);
    columns[1] = takeLeft (area, (area.getWidth() - 6) / 2);
    takeLeft (area, 6);
    columns[2] = area;
    return columns;
}

std::array<Box, 2> centredEffectColumns (int width, int height)
{
    const auto area = workArea (width, height);
    const auto c = columnUnit (area);
    // The block is two column units plus one gap, capped to the area and centred horizontally.
    // With 788 px it is 522 px wide and starts (788 − 522) / 2 = 133 px into the area.
    const auto blockWidth = juce::jmin (2 * c + 6, area.getWidth());
    Box block (area.getX() + juce::jmax (0, (area.getWidth() - blockWidth) / 2), area.getY(), blockWidth, area.getHeight());
    std::array<Box, 2> columns;
    columns[0] = takeLeft (block, c);
    takeLeft (block, 6);
    columns[1] = block;
    return columns;
}

TypeButtonGrid distortionTypeGrid (Box column)
{
    TypeButtonGrid grid;
    grid.label = takeBottom (column, 30);
    // Each of the three rows is a third of the column after the label, less two 6 px gaps between
    // rows. Row k fills buttons 2k and 2k + 1.
    const auto r = juce::jmax (0, (column.getHeight() - 12) / 3);
    for (int row = 0; row < 3; ++row)
    {
        if (row > 0)
            takeTop (column, 6);
        // The left button is returned and the right one is stored directly into the next slot of
        // the array.
        grid.buttons[(size_t) (2 * row)] = twoButtonRow (takeTop (column, r), grid.buttons[(size_t) (2 * row + 1)]);
    }
    return grid;
}

TypeButtonGrid filterTypeGrid (Box column)
{
    TypeButtonGrid grid;
    grid.label = takeBottom (column, 30);
    // Uses the same three-row unit as the distortion grid, so filter buttons match distortion
    // buttons in size. Only two rows plus one gap are used, centred in the column above the label.
    const auto r = juce::jmax (0, (column.getHeight() - 12) / 3);
    const auto blockHeight = 2 * r + 6;
    Box block (column.getX(), column.getY() + juce::jmax (0, (column.getHeight() - blockHeight) / 2), column.getWidth(),
               juce::jmin (blockHeight, column.getHeight()));
    auto row1 = takeTop (block, r);
    // The second row is taken from the bottom of the block, so the 6 px gap stays between the two
    // rows.
    auto row2 = takeBottom (block, r);
    grid.buttons[0] = twoButtonRow (row1, grid.buttons[1]);
    grid.buttons[2] = twoButtonRow (row2, grid.buttons[3]);
    return grid;
}

Box filterOrderBounds (Box column)
{
    const auto h = column.getHeight();
    // One row of a four-row grid with three 6 px gaps is (h − 18) / 4; two rows and one gap are
    // kept, clamped to 0..h. For h = 130 that is 2·28 + 6 = 62 px, starting 34 px down.
    const auto s = juce::jlimit (0, h, 2 * ((h - 18) / 4) + 6);
    return { column.getX(), column.getY() + (h - s) / 2, column.getWidth(), s };
}

TransformRow transformRow (Box row)
{
    TransformRow parts;
    // Fixed pieces are taken from both ends: the 25 px options strip and a square toggle on the
    // left, then the Y and X knob squares from the right. The type drop-down gets whatever width
    // is left in the middle.
    parts.options = takeLeft (row, 25);
    takeLeft (row, 6);
    parts.enable = takeLeft (row, row.getHeight());
    takeLeft (row, 6);
    parts.y = knobSquare (takeRight (row, row.getHeight()), false);
    takeRight (row, 6);
    parts.x = knobSquare (takeRight (row, row.getHeight()), false);
    takeRight (row, 6);
    parts.type = row;
    return parts;
}

LfoRow lfoRow (Box row)
{
    LfoRow parts;
    // The emphasis is measured before any cutting and reaches 3 px beyond the row on every side.
    parts.emphasis = { row.getX() - 3, row.getY() - 3, juce::jmax (0, row.getWidth() + 6), juce::jmax (0, row.getHeight() + 6) };
    parts.title = takeLeft (row, 25);
    takeLeft (row, 6);
    parts.enable = takeLeft (row, row.getHeight());
    takeLeft (row, 6);
    parts.scale = knobSquare (takeRight (row, row.getHeight()), false);
    takeRight (row, 6);
    parts.frequency = knobSquare (takeRight (row, row.getHeight()), false);
    takeRight (row, 6);
    // The space between the toggle and the frequency knob is split in two, with the shape
    // drop-down on the left.
    parts.shape = takeLeft (row, (row.getWidth() - 6) / 2);
    takeLeft (row, 6);
    parts.syncType = row;
    return parts;
}
} // namespace qvl::layouts
