/*
 * Checks the pure layout function of the main editor and the rules for choosing and parsing the
 * user scale. MainEditorLayout::compute takes a width, a height and two flags for the expanded LFO
 * and transform areas, and returns a set of rectangles. The tests compare those rectangles pixel
 * by pixel and create no component. The userScale tests check chooseDefault at heights on both
 * sides of each step, and check parse against numbers, strings and other var kinds.
 */
#include "ui/editor/MainEditorLayout.h"
#include "ui/editor/models/UserScale.h"

#include <gtest/gtest.h>

using Box = juce::Rectangle<int>;

// At 1000 by 657 the header boxes tile the row from left to right: the previous-preset button
// spans 6 to 41, the name spans 41 to 399 and the next button spans 399 to 434.
TEST (MainEditorLayout, BothAreasCollapsed)
{
    const auto l = qvl::MainEditorLayout::compute (1000, 657, false, false);

    EXPECT_EQ (l.logo, Box (6, 6, 500, 66));
    EXPECT_EQ (l.previousPreset, Box (6, 72, 35, 35));
    EXPECT_EQ (l.presetName, Box (41, 72, 358, 35));
    EXPECT_EQ (l.nextPreset, Box (399, 72, 35, 35));
    EXPECT_EQ (l.initPreset, Box (434, 79, 20, 20));
    EXPECT_EQ (l.savePreset, Box (460, 79, 20, 20));
    EXPECT_EQ (l.modulationOverlay, Box (486, 79, 20, 20));
    EXPECT_EQ (l.voiceCountLabel, Box (512, 6, 158, 35));
    EXPECT_EQ (l.voiceCountSlider, Box (512, 41, 158, 25));
    EXPECT_EQ (l.bypass, Box (512, 77, 70, 25));
    EXPECT_EQ (l.mixLabel, Box (582, 79, 68, 20));
    EXPECT_EQ (l.mixSlider, Box (650, 79, 20, 20));

    // Each macro column is 75 wide with a 6 pixel gap, so each x is the previous one plus 81. The
    // last column ends at 994, which is the width less the 6 pixel margin.
    const int macroX[] = { 676, 757, 838, 919 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (l.macroSliders[i], Box (macroX[i], 6, 75, 66));
        EXPECT_EQ (l.macroLabels[i], Box (macroX[i], 72, 75, 35));
    }

    // Collapsed editors still get rectangles, of zero height, so a caller can set bounds on every
    // editor whether or not its area is shown.
    EXPECT_EQ (l.lfoToggle, Box (6, 113, 988, 35));
    for (const auto& lfo : l.lfoEditors)
        EXPECT_EQ (lfo.getHeight(), 0);
    EXPECT_EQ (l.transformToggle, Box (6, 160, 988, 35));
    for (const auto& editor : l.vectorSpaceEditors)
        EXPECT_EQ (editor.getHeight(), 0);
    // The three pairs share x 26 to 974 with 40 pixel gaps, and the third pair takes the spare
    // pixel, which makes it 290 wide.
    EXPECT_EQ (l.visualizerPairs[0], Box (26, 207, 289, 250));
    EXPECT_EQ (l.visualizerPairs[1], Box (355, 207, 289, 250));
    EXPECT_EQ (l.visualizerPairs[2], Box (684, 207, 290, 250));
    EXPECT_EQ (l.tooltip, Box (26, 463, 948, 18));
    // The processor editor spans the full width with no margin, and its bottom edge (487 + 170)
    // meets the height of 657.
    EXPECT_EQ (l.processorEditor, Box (0, 487, 1000, 170));
}

TEST (MainEditorLayout, TheExpandedAreasPushTheRowsDown)
{
    struct Case
    {
        bool lfo, transform;
        int height, transformToggleY, displaysY, tooltipY, tooltipHeight, effectY;
    };

    // Each expanded area adds 6 pixels to the tooltip's height and pushes the lower rows down by
    // the rest. The LFO area adds 82 pixels of height: the lower rows move 76 (160 to 236) and the
    // tooltip grows from 18 to 24. The transform area adds 181 pixels: the displays move 175 (207
    // to 382).
    const Case cases[] {
        { false, false, 657, 160, 207, 463, 18, 487 },
        { true, false, 739, 236, 283, 539, 24, 569 },
        { false, true, 838, 160, 382, 638, 24, 668 },
        { true, true, 920, 236, 458, 714, 30, 750 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const auto l = qvl::MainEditorLayout::compute (1000, c.height, c.lfo, c.transform);
        EXPECT_EQ (l.transformToggle.getY(), c.transformToggleY);
        EXPECT_EQ (l.visualizerPairs[2], Box (684, c.displaysY, 290, 250));
        EXPECT_EQ (l.tooltip, Box (26, c.tooltipY, 948, c.tooltipHeight));
        EXPECT_EQ (l.processorEditor, Box (0, c.effectY, 1000, 170));

        if (c.lfo)
        {
            // The LFO editors form two rows of three, aligned to the visualiser columns. Each
            // editor is 35 tall and the rows are 41 apart (154 and 195).
            EXPECT_EQ (l.lfoEditors[0], Box (26, 154, 289, 35));
            EXPECT_EQ (l.lfoEditors[4], Box (355, 195, 289, 35));
            EXPECT_EQ (l.lfoEditors[5], Box (684, 195, 290, 35));
        }

        if (c.transform)
        {
            // The vector-space editors start 41 below the transform toggle, which is the toggle's
            // 35 pixels plus a 6 pixel gap. They are 175 tall, matching the 175 pixel push of the
            // displays.
            EXPECT_EQ (l.vectorSpaceEditors[0], Box (26, c.transformToggleY + 41, 289, 175));
            EXPECT_EQ (l.vectorSpaceEditors[2], Box (684, c.transformToggleY + 41, 290, 175));
        }
    }
}

TEST (MainEditorLayout, TinySizesGiveEmptyRectanglesNotNegativeOnes)
{
    // The sizes starve width, height or both, with both areas expanded. Each checked box must
    // collapse to zero rather than get a negative width or height.
    for (const auto size : { Box (0, 0, 0, 0), Box (0, 0, 10, 10), Box (0, 0, 1000, 50), Box (0, 0, 30, 2000) })
    {
        const auto l = qvl::MainEditorLayout::compute (size.getWidth(), size.getHeight(), true, true);
        for (const auto& box : { l.logo, l.presetName, l.bypass, l.mixLabel, l.lfoToggle, l.lfoEditors[5], l.visualizerPairs[0],
                                 l.tooltip, l.processorEditor })
        {
            EXPECT_GE (box.getWidth(), 0);
            EXPECT_GE (box.getHeight(), 0);
        }
    }
}

TEST (UserScale, DefaultFromTheMainDisplayOnBothSidesOfEachStep)
{
    // The steps are 0.25 apart and start at 767, 1023, 1278, 1534, 1789 and 2045. Each boundary is
    // tested on both sides, for example 1022 gives 0.75 and 1023 gives 1.0. Heights below 767 give
    // 0.5 and heights above 2045 stay at 2.0.
    const std::pair<int, double> cases[] {
        { 766, 0.5 },   { 767, 0.75 }, { 1022, 0.75 }, { 1023, 1.0 },  { 1040, 1.0 },  { 1277, 1.0 },  { 1278, 1.25 },
        { 1400, 1.25 }, { 1533, 1.25 }, { 1534, 1.5 }, { 1788, 1.5 }, { 1789, 1.75 }, { 2044, 1.75 }, { 2045, 2.0 },
        { 2120, 2.0 },  { 700, 0.5 },  { 1, 0.5 },
    };

    for (const auto& [height, expected] : cases)
        EXPECT_EQ (qvl::userScale::chooseDefault (height), expected) << height;

    // An unknown display height and a height of zero both fall back to 1.0, while a height of 1
    // gets 0.5.
    EXPECT_EQ (qvl::userScale::chooseDefault (std::nullopt), 1.0);
    EXPECT_EQ (qvl::userScale::chooseDefault (0), 1.0);
}

TEST (UserScale, OnlyPlainNumbersWithinRangeAreScales)
{
    // Numeric strings, including ones with surrounding spaces, and plain numbers are accepted; the
    // edge cases 0.49 and 2.01 show the accepted range is 0.5 to 2.0.
    EXPECT_EQ (qvl::userScale::parse (juce::var ("1.1")), 1.1);
    EXPECT_EQ (qvl::userScale::parse (juce::var ("1.5")), 1.5);
    EXPECT_EQ (qvl::userScale::parse (juce::var (" 2 ")), 2.0);
    EXPECT_EQ (qvl::userScale::parse (juce::var (0.5)), 0.5);
    EXPECT_EQ (qvl::userScale::parse (juce::var (1)), 1.0);

    // Each of these must give an empty optional: text that is not a number, text with trailing
    // characters, out-of-range text, nan and inf as text or as doubles, zero, a bool and a void
    // var.
    for (const auto& bad : { juce::var ("abc"), juce::var (""), juce::var ("1e9"), juce::var ("-1"), juce::var ("0.49"),
                             juce::var ("2.01"), juce::var ("nan"), juce::var ("inf"), juce::var ("1.2.3"), juce::var ("."),
                             juce::var ("1.5x"), juce::var (std::numeric_limits<double>::infinity()),
                             juce::var (std::numeric_limits<double>::quiet_NaN()), juce::var (0.0), juce::var (true), juce::var() })
        EXPECT_FALSE (qvl::userScale::parse (bad).has_value()) << bad.toString();
}
