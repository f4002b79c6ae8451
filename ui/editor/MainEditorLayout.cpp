/*
 * Cuts the main editor's area into fixed-height strips from the top, separated by 6-pixel gaps.
 * First comes a 101-high header: the logo and preset row on the left, four macros on the right,
 * and voice count, bypass and mix between them. Next come the LFO toggle and editors, the
 * transform toggle and editors, the visualizers and the tooltip line. The 170-high effect area is
 * taken from the bottom before any of those rows. The LFO and transform strips collapse to zero
 * height when not expanded, so everything below them moves up.
 */
#include "ui/editor/MainEditorLayout.h"

namespace qvl
{
namespace
{
constexpr int gap = 6;
constexpr int rowHeight = 35;

// The three columns of the LFO, transform and display rows, 40 apart, starting at x 26.
std::array<MainEditorLayout::Box, 3> columnsOf (int width, MainEditorLayout::Box row)
{
    // The columns span the width less 26 on each side. A width of 1000 gives 948, from x 26 to
    // 974.
    const auto total = juce::jmax (width - 12, 40) - 40;
    auto rest = MainEditorLayout::Box (26, row.getY(), total, row.getHeight());

    std::array<MainEditorLayout::Box, 3> columns;
    // The first column gets a third of what is left after the two 40 gaps. For 948 that is (948 -
    // 80) / 3 = 289. The second gets (619 - 40) / 2 = 289, and the last takes the remaining 290,
    // so rounding ends up on the right.
    columns[0] = rest.removeFromLeft (juce::jlimit (0, rest.getWidth(), (rest.getWidth() - 80) / 3));
    rest.removeFromLeft (40);
    columns[1] = rest.removeFromLeft (juce::jlimit (0, rest.getWidth(), (rest.getWidth() - 40) / 2));
    rest.removeFromLeft (40);
    columns[2] = rest;
    return columns;
}
} // namespace

MainEditorLayout MainEditorLayout::compute (int width, int height, bool lfoEditorExpanded, bool transformEditorExpanded)
{
    MainEditorLayout layout;
    auto area = Box (0, 0, juce::jmax (0, width), juce::jmax (0, height));

    area.removeFromTop (gap);
    auto header = area.removeFromTop (101).reduced (gap, 0);

    // Left: the logo above the preset row.
    auto left = header.removeFromLeft (500);
    auto presetRow = left.removeFromBottom (rowHeight);
    layout.logo = left;

    auto icons = presetRow.removeFromRight (72);
    // The 20-high icons are centred in the 35-high row, 7 below its top.
    const auto iconY = presetRow.getY() + (rowHeight - 20) / 2;
    for (auto* box : { &layout.initPreset, &layout.savePreset, &layout.modulationOverlay })
    {
        *box = icons.removeFromLeft ((72 - 12) / 3).withY (iconY).withHeight (juce::jmin (20, presetRow.getHeight()));
        icons.removeFromLeft (gap);
    }

    layout.previousPreset = presetRow.removeFromLeft (rowHeight);
    layout.nextPreset = presetRow.removeFromRight (rowHeight);
    layout.presetName = presetRow;

    // Right: four macro columns, each a knob above its label.
    auto right = header.removeFromRight (318);
    // Each column takes an equal share of what remains after the gaps still to come, and the last
    // takes the rest. With the 318 here every column is 75 wide: (318 - 18) / 4, then (237 - 12) /
    // 3, then (156 - 6) / 2, then 75.
    const int divisors[] = { 4, 3, 2, 1 };
    for (int i = 0; i < 4; ++i)
    {
        const auto gaps = gap * (divisors[i] - 1);
        auto column = right.removeFromLeft (i == 3 ? right.getWidth() : (right.getWidth() - gaps) / divisors[i]);
        right.removeFromLeft (gap);
        // The knob fills the top 66 and the label the bottom 35 of each column.
        layout.macroSliders[(size_t) i] = column.removeFromTop (101 - rowHeight);
        layout.macroLabels[(size_t) i] = column.removeFromBottom (rowHeight);
    }

    // Middle: voice count above, bypass and mix below.
    auto middle = header.reduced (gap, 0);
    auto lowerRow = middle.removeFromBottom (rowHeight);
    // This is a 25-high band centred in the 35-high row. The bypass takes its left 70, and the mix
    // sits to the right of that.
    auto bypassRow = lowerRow.withSizeKeepingCentre (lowerRow.getWidth(), juce::jmin (25, lowerRow.getHeight()));
    layout.bypass = bypassRow.removeFromLeft (70);
    // The mix row is 20 high and starts 2 below the band's top. Its knob is the 20-wide square at
    // the right, and the label fills the rest.
    auto mixRow = bypassRow.withTrimmedTop (2).withHeight (20);
    layout.mixSlider = mixRow.removeFromRight (20);
    layout.mixLabel = mixRow;

    // The top 66 less a gap leaves 60: a 35-high label above a 25-high slider.
    auto upper = middle.removeFromTop (101 - rowHeight);
    upper.removeFromBottom (gap);
    layout.voiceCountLabel = upper.removeFromTop (rowHeight);
    layout.voiceCountSlider = upper;

    // Body: the effect area along the bottom, the rows above it.
    layout.processorEditor = area.removeFromBottom (170);
    area.removeFromBottom (gap);
    area.removeFromTop (gap);

    // The toggles span the window less 6 on each side, whatever width the row itself had.
    const auto fullWidth = [width] (Box box) { return box.withX (gap).withWidth (juce::jmax (width - 12, 0)); };

    layout.lfoToggle = fullWidth (area.removeFromTop (rowHeight));
    area.removeFromTop (gap);
    // 76 holds two 35-high rows and a gap. When collapsed, both rows are empty rectangles at the
    // same y.
    auto lfoArea = area.removeFromTop (lfoEditorExpanded ? 76 : 0);
    const auto lfoRow1 = columnsOf (width, lfoArea.removeFromTop (rowHeight));
    lfoArea.removeFromTop (gap);
    const auto lfoRow2 = columnsOf (width, lfoArea.removeFromTop (rowHeight));
    for (size_t i = 0; i < 3; ++i)
    {
        layout.lfoEditors[i] = lfoRow1[i];
        layout.lfoEditors[i + 3] = lfoRow2[i];
    }

    area.removeFromTop (gap);
    layout.transformToggle = fullWidth (area.removeFromTop (rowHeight));
    area.removeFromTop (gap);
    layout.vectorSpaceEditors = columnsOf (width, area.removeFromTop (transformEditorExpanded ? 175 : 0));

    area.removeFromTop (gap);
    layout.visualizerPairs = columnsOf (width, area.removeFromTop (250));

    area.removeFromTop (gap);
    // The tooltip has the same x and width as the columns. It is at most 30 high, and less when
    // little room remains below the visualizers.
    layout.tooltip = Box (26, area.getY(), juce::jmax (width - 12, 40) - 40, juce::jmin (area.getHeight(), 30));
    return layout;
}
} // namespace qvl
