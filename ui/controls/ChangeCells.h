#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace qvl
{
// Which cells of a grid over a view a tick changed, given back as few rectangles as rows of
// cells allow: fewer, larger regions for the window to paint and copy. At most 64 × 64 cells,
// each at least 8 px square.
class ChangeCells
{
public:
    static constexpr int maxCells = 64;
    // The side of a cell of a view of these bounds.
    static int cellSize (juce::Rectangle<int> viewBounds);

    explicit ChangeCells (juce::Rectangle<int> viewBounds);
    void mark (juce::Rectangle<int> area);
    bool isEmpty() const noexcept { return ! any; }
    juce::RectangleList<int> rectangles() const;

private:
    bool isMarked (int row, int column) const noexcept { return (marked[(size_t) row] >> column & 1) != 0; }

    juce::Rectangle<int> bounds;
    int cell, columns, rows;
    std::array<juce::uint64, maxCells> marked {};
    bool any = false;
};
} // namespace qvl
