#include "ui/controls/ChangeAreas.h"

#include "ui/controls/ChangeCells.h"

#include <array>

namespace qvl
{
void addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area)
{
    forGlowArea (points, [&area] (juce::Rectangle<int> r) { area.add (r); });
}

// Rows of cells, each spanning the changed cells of the row, and consecutive rows joined while
// that draws little more: each rectangle costs the renderer every shape's outline again, each
// pixel more only the polygon's faint inside. A row's right end is the right end of a changed
// rectangle, where a partial region's anti-aliasing may differ from a whole one's anyway.
juce::RectangleList<int> drawingArea (const juce::RectangleList<int>& changed, juce::Rectangle<int> bounds)
{
    const auto cell = ChangeCells::cellSize (bounds);
    const auto rows = juce::jmin (ChangeCells::maxCells, (bounds.getHeight() + cell - 1) / cell);

    std::array<juce::Range<int>, ChangeCells::maxCells> spans {};
    for (auto r : changed)
    {
        r = r.getIntersection (bounds) - bounds.getPosition();
        for (int row = r.getY() / cell; ! r.isEmpty() && row <= juce::jmin (rows - 1, (r.getBottom() - 1) / cell); ++row)
            spans[(size_t) row] = spans[(size_t) row].isEmpty() ? r.getHorizontalRange() : spans[(size_t) row].getUnionWith (r.getHorizontalRange());
    }

    // In square pixels of the view: at the sizes the editor gives it, this joins most rows.
    constexpr int joinAllowance = 8192;
    // A nearly level edge puts dozens of points on each line of an edge table, and the renderer
    // then grows and copies the whole table: taller rectangles make that copy large.
    constexpr int maxJoinedHeight = 64;
    juce::RectangleList<int> area;
    juce::Rectangle<int> open;
    int openArea = 0;
    for (int row = 0; row <= rows; ++row)
    {
        const auto span = row < rows ? spans[(size_t) row] : juce::Range<int>();
        const juce::Rectangle<int> band (span.getStart(), row * cell, span.getLength(), cell);
        if (! open.isEmpty() && ! span.isEmpty())
        {
            const auto joined = open.getUnion (band);
            if (joined.getHeight() <= maxJoinedHeight && joined.getWidth() * joined.getHeight() - openArea - band.getWidth() * band.getHeight() <= joinAllowance)
            {
                open = joined;
                openArea += band.getWidth() * band.getHeight();
                continue;
            }
        }
        if (! open.isEmpty())
            area.addWithoutMerging ((open + bounds.getPosition()).getIntersection (bounds));
        open = band;
        openArea = band.getWidth() * band.getHeight();
    }
    return area;
}
} // namespace qvl
