/*
 * Tests a vector space's two views and its two emphasis bars, as VectorSpaceVisualizerPair builds
 * and lays them out. The tests cover how a voice's coordinates map into a view and how the dots
 * follow the VoiceCount parameter. They also check where the pair's parts land in a cell, and that
 * hovering publishes both of the space's modulators through the modulations model. Two helpers are
 * checked on their own: the glow strips that still voices repaint, and ChangeCells, which merges
 * marked cells into rectangles. PairRig puts a pair on a ControlsRig's editor and lays it out
 * before each test looks.
 */
#include "ParameterMirrorSupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ChangeAreas.h"
#include "ui/controls/ChangeCells.h"
#include "ui/controls/ModulationTags.h"
#include "ui/controls/VectorSpaceVisualizer.h"
#include "ui/controls/VectorSpaceVisualizerPair.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel::test;

namespace
{
// Adds all four parts to the main component, lays them out in a 250 px cell and waits for a
// refresh, so the views have read the mirrored values before any expectation.
struct PairRig : ControlsRig
{
    explicit PairRig (int vectorSpace = 1) : pair (*editor, vectorSpace)
    {
        for (juce::Component* part : { (juce::Component*) &pair.xEmphasisArea, (juce::Component*) &pair.yEmphasisArea,
                                       (juce::Component*) &pair.layoutVisualizer, (juce::Component*) &pair.voicesVisualizer })
            main().addAndMakeVisible (part);
        juce::Rectangle<int> cell (300, 200, 250, 250);
        pair.layout (cell);
        waitForRefresh();
    }

    qvl::VectorSpaceVisualizerPair pair;
};
} // namespace

TEST (VectorSpaceVisualizer, PointMapping)
{
    struct Case
    {
        int w, h;
        float x, y, px, py;
    };
    // Traced for 120 x 220 with a 10 px margin: x runs from 10 to 110 and y from 210 up to 10, so
    // (0.5, 0.5) gives 10 + 0.75 * 100 = 85 and 10 + 0.25 * 200 = 60. Coordinates beyond ±1 land
    // on the corner, and views no wider than the margins put every voice at (10, 10).
    for (auto c : { Case { 120, 220, -1.0f, 1.0f, 10.0f, 10.0f }, Case { 120, 220, 1.0f, -1.0f, 110.0f, 210.0f },
                    Case { 120, 220, 0.0f, 0.0f, 60.0f, 110.0f }, Case { 120, 220, 0.5f, 0.5f, 85.0f, 60.0f },
                    Case { 120, 220, 3.0f, -7.0f, 110.0f, 210.0f }, Case { 15, 20, 0.7f, -0.3f, 10.0f, 10.0f },
                    Case { 0, 0, -1.0f, 1.0f, 10.0f, 10.0f } })
    {
        const auto p = qvl::VectorSpaceVisualizer::voicePoint (c.w, c.h, c.x, c.y);
        EXPECT_FLOAT_EQ (p.x, c.px) << c.w << "x" << c.h << " at " << c.x;
        EXPECT_FLOAT_EQ (p.y, c.py) << c.w << "x" << c.h << " at " << c.y;
    }
}

TEST (VectorSpaceVisualizer, DotsFollowTheVoiceCount)
{
    PairRig rig;
    for (auto count : { 1, 2, 9, 16 })
    {
        // The voice count goes in as a normalised value through the parameter's own range and is
        // mirrored before the views are read.
        setAndMirror (rig, "VoiceCount", qvl::voiceCountRange.convertTo0to1 ((float) count));
        EXPECT_EQ (rig.pair.layoutVisualizer.getVoiceCount(), (size_t) count);
        EXPECT_EQ (rig.pair.voicesVisualizer.currentVoicePoints().size(), (size_t) count);
        EXPECT_EQ (rig.pair.layoutVisualizer.currentVoicePoints().size(), (size_t) count);
        // A 9.9 px inset of the bounds still holds every dot, so each dot lies within the 10 px
        // margin.
        for (auto p : rig.pair.voicesVisualizer.currentVoicePoints())
            EXPECT_TRUE (rig.pair.voicesVisualizer.getLocalBounds().toFloat().reduced (9.9f).contains (p));
        rig.window.snapshot(); // paints with one and two voices too
    }
}

TEST (VectorSpaceVisualizer, PairLayout)
{
    struct Case
    {
        juce::Rectangle<int> cell, square, yBar, xBar;
    };
    // Traced for the 300 x 200 cell: the 200 px square is centred at x 10 + 50 = 60; the y bar
    // sits 15 px in, from 40 px below the top to 40 px above the bottom (200 - 80 = 120 long); the
    // x bar sits 25 px above the bottom. Cells of 80 px or less leave the bars zero long.
    for (const auto& c : { Case { { 0, 0, 250, 250 }, { 0, 0, 250, 250 }, { 15, 40, 10, 170 }, { 40, 225, 170, 10 } },
                           Case { { 10, 20, 300, 200 }, { 60, 20, 200, 200 }, { 75, 60, 10, 120 }, { 100, 195, 120, 10 } },
                           Case { { 0, 0, 100, 181 }, { 0, 40, 100, 100 }, { 15, 80, 10, 20 }, { 40, 115, 20, 10 } },
                           Case { { 0, 0, 80, 80 }, { 0, 0, 80, 80 }, { 15, 40, 10, 0 }, { 40, 55, 0, 10 } },
                           Case { { 0, 0, 30, 30 }, { 0, 0, 30, 30 }, { 10, 40, 10, 0 }, { 40, 10, 0, 10 } } })
    {
        ControlsRig rig;
        qvl::VectorSpaceVisualizerPair pair (*rig.editor, 2);
        auto area = c.cell;
        pair.layout (area);
        // layout consumes the whole area it is given, leaving an empty rectangle at the origin.
        EXPECT_TRUE (area.isEmpty() && area.getPosition().isOrigin());
        EXPECT_EQ (pair.layoutVisualizer.getBounds(), c.square);
        EXPECT_EQ (pair.voicesVisualizer.getBounds(), c.square);
        EXPECT_EQ (pair.yEmphasisArea.getBounds(), c.yBar) << c.cell.toString();
        EXPECT_EQ (pair.xEmphasisArea.getBounds(), c.xBar) << c.cell.toString();
    }
}

TEST (VectorSpaceVisualizer, HoveringShowsBothOutputsAndTheBarsLightUp)
{
    PairRig rig (3);
    auto modulations = rig.modulations();
    // The bars are tagged with the modulator ids of space 3, which the rig was built with.
    EXPECT_EQ (rig.pair.xEmphasisArea.getProperties()[qvl::modulationsOverlayModulator].toString(), "VectorSpace3X");
    EXPECT_EQ (rig.pair.yEmphasisArea.getProperties()[qvl::modulationsOverlayModulator].toString(), "VectorSpace3Y");

    rig.window.move (rig.pair.voicesVisualizer, { 125.0f, 125.0f });
    // Hovering over the voices view writes both of this space's modulators into the model and
    // leaves the other spaces' ones unset.
    EXPECT_TRUE ((bool) modulations["VectorSpace3X"]);
    EXPECT_TRUE ((bool) modulations["VectorSpace3Y"]);
    EXPECT_FALSE ((bool) modulations["VectorSpace2X"]);
    EXPECT_TRUE (rig.pair.xEmphasisArea.emphasised && rig.pair.yEmphasisArea.emphasised);
    rig.window.saveScreenshot ("vector-space-pair-hovered");

    rig.window.leave();
    EXPECT_FALSE ((bool) modulations["VectorSpace3X"]);
    EXPECT_FALSE ((bool) modulations["VectorSpace3Y"]);
    EXPECT_FALSE (rig.pair.xEmphasisArea.emphasised || rig.pair.yEmphasisArea.emphasised);

    // Any writer of the model lights the bars, one at a time.
    qvl::ModulationsModel::setPolyModulatorShown (modulations, 5, true);
    // This write from outside the views lights the y bar alone.
    EXPECT_FALSE (rig.pair.xEmphasisArea.emphasised);
    EXPECT_TRUE (rig.pair.yEmphasisArea.emphasised);
}

// Still voices repaint only strips along the polygon: everything the widest glow stroke and the
// dots can touch, at any scale, must lie inside them, or the glow would be cut at their edges.
TEST (VectorSpaceVisualizer, GlowStripsHoldTheWidestGlow)
{
    using P = juce::Point<float>;
    // Shapes chosen to stress the strips: a doubled-back line, very sharp turns, nearly coincident
    // points and edges on the box's rim.
    std::vector<std::vector<P>> polygons {
        { { 20.0f, 20.0f }, { 230.0f, 230.0f } },                                         // out and back
        { { 10.0f, 10.0f }, { 240.0f, 12.0f }, { 11.0f, 14.0f } },                         // needle-sharp turns
        { { 125.0f, 125.0f }, { 125.5f, 125.0f }, { 125.0f, 125.5f } },                    // all but one point
        { { 10.0f, 240.0f }, { 240.0f, 240.0f }, { 240.0f, 10.0f }, { 10.0f, 10.0f } },    // on the box's rim
    };
    std::vector<P> star;
    for (int i = 0; i < 16; ++i)
    {
        // Each point steps 7/16 of a turn and the radius alternates between 110 and 30, giving a
        // self-crossing star that reaches 110 px from the centre of the 250 px box.
        const auto angle = (float) i * 7.0f * juce::MathConstants<float>::twoPi / 16.0f;
        const auto radius = i % 2 == 0 ? 110.0f : 30.0f;
        star.push_back ({ 125.0f + radius * std::cos (angle), 125.0f + radius * std::sin (angle) });
    }
    polygons.push_back (star);

    for (auto scale : { 1.0f, 1.5f, 2.0f })
    {
        for (const auto& points : polygons)
        {
            juce::RectangleList<int> strips;
            qvl::addGlowArea (points, strips);

            juce::Path path;
            for (size_t i = 0; i < points.size(); ++i)
                i == 0 ? path.startNewSubPath (points[i]) : path.lineTo (points[i]);
            path.closeSubPath();

            // The image covers the 250 px box with room to spare, in device pixels at the given
            // scale.
            const auto size = juce::roundToInt (260.0f * scale);
            juce::Image image (juce::Image::ARGB, size, size, true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setColour (juce::Colours::white);
                // The stroke is 5 * 2.7 = 13.5 px wide, with bevelled joins and butt ends, and the
                // 5 px dots are drawn over it.
                g.strokePath (path, juce::PathStrokeType (5.0f * 2.7f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
                for (auto p : points)
                    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (p));
            }

            // Each painted device pixel is mapped back by 1 / scale and rounded out to whole
            // logical pixels. At scale 1.5, pixel (3, 3) becomes (2, 2, 0.67, 0.67) and then (2,
            // 2, 1, 1), which some strip must touch.
            int outside = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (image.getPixelAt (x, y).getAlpha() != 0
                        && ! strips.intersectsRectangle (juce::Rectangle<float> ((float) x, (float) y, 1.0f, 1.0f).transformedBy (juce::AffineTransform::scale (1.0f / scale)).getSmallestIntegerContainer()))
                        ++outside;
            EXPECT_EQ (outside, 0) << points.size() << " points at scale " << scale;
        }
    }
}

// A tick's changed cells come back as runs per row, gaps of up to two cells painted through and
// equal runs of consecutive rows joined, clipped to the view; the last columns of the widest
// grids (64 cells) end where their marks end.
TEST (VectorSpaceVisualizer, ChangedCellsAsRectangles)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        R bounds;
        std::vector<R> marked, expected;
    };
    // Traced for "offset and clipped": the cells count from the view's origin, so 190 - 100 = 90
    // and 140 - 50 = 90 both fall in the cell from 88 px, at 188 and 138. That cell is cut to the
    // view's right and bottom edges at 200 and 150, leaving 12 px each way.
    const std::vector<Case> cases {
        { "one cell", { 0, 0, 250, 250 }, { { 20, 20, 2, 2 } }, { { 16, 16, 8, 8 } } },
        { "gap of two painted through", { 0, 0, 250, 250 }, { { 8, 0, 8, 8 }, { 32, 0, 8, 8 } }, { { 8, 0, 32, 8 } } },
        { "gap of three left out", { 0, 0, 250, 250 }, { { 8, 0, 8, 8 }, { 40, 0, 8, 8 } }, { { 8, 0, 8, 8 }, { 40, 0, 8, 8 } } },
        { "equal rows joined", { 0, 0, 250, 250 }, { { 10, 10, 20, 30 } }, { { 8, 8, 24, 32 } } },
        { "offset and clipped", { 100, 50, 100, 100 }, { { 190, 140, 30, 30 } }, { { 188, 138, 12, 12 } } },
        { "column 62 of 64 (8 px)", { 0, 0, 512, 512 }, { { 497, 0, 2, 2 } }, { { 496, 0, 8, 8 } } },
        { "columns 0 and 62 of 64 (8 px)", { 0, 0, 508, 100 }, { { 0, 0, 2, 2 }, { 497, 0, 2, 2 } }, { { 0, 0, 8, 8 }, { 496, 0, 8, 8 } } },
        { "column 62 of 64 (16 px)", { 0, 0, 1020, 200 }, { { 1, 0, 2, 2 }, { 995, 0, 2, 2 } }, { { 0, 0, 16, 16 }, { 992, 0, 16, 16 } } },
        { "column 63 of 64", { 0, 0, 512, 512 }, { { 510, 510, 2, 2 } }, { { 504, 504, 8, 8 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qvl::ChangeCells cells (c.bounds);
        EXPECT_TRUE (cells.isEmpty());
        for (auto r : c.marked)
            cells.mark (r);
        EXPECT_FALSE (cells.isEmpty());
        std::vector<R> got;
        for (auto r : cells.rectangles())
            got.push_back (r);
        // The rectangles may come back in any order, so both sides are compared sorted by row,
        // then column.
        std::sort (got.begin(), got.end(), [] (R a, R b) { return std::make_pair (a.getY(), a.getX()) < std::make_pair (b.getY(), b.getX()); });
        EXPECT_EQ (got, c.expected);
    }

    // A mark wholly outside the view marks nothing.
    qvl::ChangeCells outside ({ 0, 0, 100, 100 });
    outside.mark ({ 200, 200, 10, 10 });
    EXPECT_TRUE (outside.isEmpty());
}
