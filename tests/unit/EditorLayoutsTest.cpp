/*
 * Checks the free layout functions that split an effect slot into columns and cells, and those
 * that lay out the transform and LFO rows. Each function takes a size or a rectangle and returns
 * rectangles, so the tests pass a 325 by 116 slot and compare exact boxes. The tests then feed
 * tiny sizes through the same chain, slot to columns to cells within a column, to check that no
 * box comes out with a negative size.
 */
#include "ui/controls/EditorLayouts.h"

#include <gtest/gtest.h>

using namespace qvl::layouts;

namespace
{
void expectNoNegativeSize (const Box& box, const char* what)
{
    // The caller's label is printed with each failure, so a bad box inside the nested loops can be
    // identified.
    EXPECT_GE (box.getWidth(), 0) << what;
    EXPECT_GE (box.getHeight(), 0) << what;
}
} // namespace

TEST (EffectEditorLayout, GridAtTheSlotSizeAndAtTenPixels)
{
    // The three columns are each 100 wide with 6 pixel margins and gaps: 6+100+6+100+6+101+6 =
    // 325, so the last column takes the spare pixel. The height is 116 less two margins of 6,
    // which gives 104.
    const auto three = effectColumns (325, 116);
    EXPECT_EQ (three[0], Box (6, 6, 100, 104));
    EXPECT_EQ (three[1], Box (112, 6, 100, 104));
    EXPECT_EQ (three[2], Box (218, 6, 101, 104));

    // The two columns keep the width of 100 and are centred in the slot: 59 + 100 + 6 + 100 + 60 =
    // 325.
    const auto two = centredEffectColumns (325, 116);
    EXPECT_EQ (two[0], Box (59, 6, 100, 104));
    EXPECT_EQ (two[1], Box (165, 6, 100, 104));

    // The label takes the bottom 30 of the column's 104 pixels. The ring is a 74 pixel square
    // centred across the 100 width (x 19 = 6 + 13), and the knob sits 7 pixels inside the ring on
    // every side.
    const auto knob = knobCell (three[0], true);
    EXPECT_EQ (knob.label, Box (6, 80, 100, 30));
    EXPECT_EQ (knob.ring, Box (19, 6, 74, 74));
    EXPECT_EQ (knob.knob, Box (26, 13, 60, 60));

    const auto distortion = distortionTypeGrid (three[1]);
    EXPECT_EQ (distortion.label, Box (112, 80, 100, 30));
    // The six buttons form two columns of 47 with a 6 pixel gap (47 + 6 + 47 = 100) and three rows
    // 26 apart, all above the label.
    const Box distortionButtons[] = { { 112, 6, 47, 20 }, { 165, 6, 47, 20 }, { 112, 32, 47, 20 },
                                      { 165, 32, 47, 20 }, { 112, 58, 47, 20 }, { 165, 58, 47, 20 } };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (distortion.buttons[i], distortionButtons[i]) << i;

    const auto filter = filterTypeGrid (three[1]);
    // The four filter buttons use the same grid shifted 14 pixels lower, starting at y 20 instead
    // of 6.
    const Box filterButtons[] = { { 112, 20, 47, 20 }, { 165, 20, 47, 20 }, { 112, 46, 47, 20 }, { 165, 46, 47, 20 } };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (filter.buttons[i], filterButtons[i]) << i;
    EXPECT_EQ (filterOrderBounds (three[2]), Box (218, 34, 101, 48));

    // These sizes are far below what the grids need, so every derived box must clamp to zero
    // instead of going negative.
    for (auto size : { 10, 0, 12, 20 })
    {
        for (auto& c : effectColumns (size, size))
        {
            expectNoNegativeSize (c, "three columns");
            auto cell = knobCell (c, true);
            expectNoNegativeSize (cell.knob, "knob");
            expectNoNegativeSize (cell.ring, "ring");
            for (auto& b : distortionTypeGrid (c).buttons)
                expectNoNegativeSize (b, "distortion button");
            for (auto& b : filterTypeGrid (c).buttons)
                expectNoNegativeSize (b, "filter button");
            expectNoNegativeSize (filterOrderBounds (c), "order");
        }
        for (auto& c : centredEffectColumns (size, size))
            expectNoNegativeSize (c, "two columns");
    }
}

TEST (ModulationRowLayout, TransformAndLfoRows)
{
    // The pieces sit left to right with 6 pixel gaps: options 25, enable 35, type 135 and two 35
    // pixel rings, giving 25+6+35+6+135+6+35+6+35 = 289. Each knob is inset 5 pixels inside its
    // ring.
    const auto t = transformRow ({ 0, 0, 289, 35 });
    EXPECT_EQ (t.options, Box (0, 0, 25, 35));
    EXPECT_EQ (t.enable, Box (31, 0, 35, 35));
    EXPECT_EQ (t.type, Box (72, 0, 135, 35));
    EXPECT_EQ (t.x.ring, Box (213, 0, 35, 35));
    EXPECT_EQ (t.y.ring, Box (254, 0, 35, 35));
    EXPECT_EQ (t.y.knob, Box (259, 5, 25, 25));

    // When the row is short, the earlier pieces keep their width and the later ones collapse to
    // zero. A 20 pixel row gives everything to options, and a 66 pixel row holds exactly options,
    // a gap and enable.
    const auto narrow = transformRow ({ 0, 0, 20, 35 });
    EXPECT_EQ (narrow.options, Box (0, 0, 20, 35));
    EXPECT_EQ (narrow.enable.getWidth() + narrow.type.getWidth() + narrow.x.ring.getWidth() + narrow.y.ring.getWidth(), 0);
    const auto exact = transformRow ({ 0, 0, 66, 35 });
    EXPECT_EQ (exact.enable, Box (31, 0, 35, 35));
    EXPECT_EQ (exact.type.getWidth() + exact.x.ring.getWidth() + exact.y.ring.getWidth(), 0);

    const auto l = lfoRow ({ 26, 200, 289, 35 });
    // The emphasis box is the row grown by 3 pixels on every side. The rings are placed from the
    // right end, with scale at 280 to 315 and frequency just before it, and shape and sync type
    // share the middle as 64 and 65.
    EXPECT_EQ (l.emphasis, Box (23, 197, 295, 41));
    EXPECT_EQ (l.title, Box (26, 200, 25, 35));
    EXPECT_EQ (l.enable, Box (57, 200, 35, 35));
    EXPECT_EQ (l.scale.ring, Box (280, 200, 35, 35));
    EXPECT_EQ (l.frequency.ring, Box (239, 200, 35, 35));
    EXPECT_EQ (l.frequency.knob, Box (244, 205, 25, 25));
    EXPECT_EQ (l.shape, Box (98, 200, 64, 35));
    EXPECT_EQ (l.syncType, Box (168, 200, 65, 35));

    const auto flat = lfoRow ({ 26, 200, 289, 0 });
    // At zero height the emphasis still keeps its 3 pixel growth on each side, which gives it a
    // height of 6.
    EXPECT_EQ (flat.emphasis, Box (23, 197, 295, 6));
    for (auto& b : { flat.title, flat.enable, flat.shape, flat.syncType, flat.frequency.ring, flat.scale.knob })
        EXPECT_EQ (b.getHeight(), 0);

    const auto thin = lfoRow ({ 0, 0, 20, 35 });
    EXPECT_EQ (thin.title, Box (0, 0, 20, 35));
    for (auto& b : { thin.enable, thin.shape, thin.syncType, thin.frequency.ring, thin.scale.ring })
        EXPECT_EQ (b.getWidth(), 0);
}
