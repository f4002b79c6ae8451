/*
 * Records which cells of a grid over a view a tick changed, keeping one 64-bit mask per row with a
 * bit per column. cellSize fits the longer side of the view in at most maxCells cells of at least
 * 8 px, and the constructor derives the column and row counts from it. mark sets the bit of every
 * cell a rectangle touches. rectangles() then turns the marks back into few rectangles by joining
 * runs within a row and stacking equal runs of consecutive rows.
 */
#include "ui/controls/ChangeCells.h"

#include <algorithm>
#include <vector>

namespace qvl
{
int ChangeCells::cellSize (juce::Rectangle<int> viewBounds)
{
    // For example, a 1000 px side gives (1000 + 63) / 64 = 16 px cells, while a 300 px side gives
    // 5, which is raised to 8.
    return juce::jmax (8, (juce::jmax (viewBounds.getWidth(), viewBounds.getHeight()) + maxCells - 1) / maxCells);
}

ChangeCells::ChangeCells (juce::Rectangle<int> viewBounds)
    : bounds (viewBounds),
      cell (cellSize (viewBounds)),
      columns (juce::jmin (maxCells, (viewBounds.getWidth() + cell - 1) / cell)),
      rows (juce::jmin (maxCells, (viewBounds.getHeight() + cell - 1) / cell))
{
}

void ChangeCells::mark (juce::Rectangle<int> r)
{
    // Clipped to the view and made relative to its origin so cell indices start at 0. A rectangle
    // outside the view changes nothing.
    r = r.getIntersection (bounds) - bounds.getPosition();
    if (r.isEmpty())
        return;
    const auto c0 = r.getX() / cell, c1 = juce::jmin (columns - 1, (r.getRight() - 1) / cell);
    // A 64-bit shift by 64 is undefined, so a full-width run takes all ones. For example, with c0
    // = 2 and c1 = 4, (1 << 3) - 1 = 0b111, shifted by 2 gives 0b11100.
    const auto mask = (c1 - c0 + 1 >= 64 ? ~(juce::uint64) 0 : (((juce::uint64) 1 << (c1 - c0 + 1)) - 1)) << c0;
    for (int row = r.getY() / cell; row <= juce::jmin (rows - 1, (r.getBottom() - 1) / cell); ++row)
        marked[(size_t) row] |= mask;
    any = true;
}

// Runs of marked cells per row; a run that repeats the one above it lengthens that rectangle.
juce::RectangleList<int> ChangeCells::rectangles() const
{
    juce::RectangleList<int> cells;
    std::vector<juce::Rectangle<int>> open, next;
    // The extra pass with row == rows finds no runs, so it flushes every rectangle still open.
    for (int row = 0; row <= rows; ++row)
    {
        next.clear();
        for (int c = 0; row < rows && c < columns;)
        {
            if (! isMarked (row, c))
            {
                ++c;
                continue;
            }
            // Gaps of up to two cells are painted through: each gap left out costs the renderer
            // more, cutting it out of every shape drawn, than painting it.
            const auto start = c;
            while (c < columns && (isMarked (row, c) || (c + 1 < columns && isMarked (row, c + 1))
                                   || (c + 2 < columns && isMarked (row, c + 2))))
                ++c;
            const juce::Rectangle<int> run (start * cell, row * cell, (c - start) * cell, cell);
            // A rectangle continues only if x and width match exactly. Taking it out of open keeps
            // it from being flushed this row.
            auto above = std::find_if (open.begin(), open.end(), [&] (const juce::Rectangle<int>& o) { return o.getX() == run.getX() && o.getWidth() == run.getWidth(); });
            if (above != open.end())
            {
                next.push_back (above->withHeight (above->getHeight() + cell));
                open.erase (above);
            }
            else
            {
                next.push_back (run);
            }
        }
        for (const auto& o : open)
            cells.addWithoutMerging ((o + bounds.getPosition()).getIntersection (bounds));
        std::swap (open, next);
    }
    return cells;
}
} // namespace qvl
