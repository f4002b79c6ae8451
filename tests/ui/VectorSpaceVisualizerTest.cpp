#include "ParameterMirrorSupport.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ModulationTags.h"
#include "ui/controls/VectorSpaceVisualizer.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
struct PairRig : ControlsRig
{
    explicit PairRig (int vectorSpace = 1) : pair (*editor, vectorSpace)
    {
        for (juce::Component* part : { (juce::Component*) &pair.xEmphasisArea, (juce::Component*) &pair.yEmphasisArea,
                                       (juce::Component*) &pair.layoutVisualizer, (juce::Component*) &pair.voicesVisualizer })
            main().addAndMakeVisible (part);
        juce::Rectangle<int> cell (300, 200, 250, 250);
        pair.layout (cell);
        pump (40);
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
        setAndMirror (rig, "VoiceCount", qvl::voiceCountRange.convertTo0to1 ((float) count));
        EXPECT_EQ (rig.pair.layoutVisualizer.getVoiceCount(), (size_t) count);
        EXPECT_EQ (rig.pair.voicesVisualizer.currentVoicePoints().size(), (size_t) count);
        EXPECT_EQ (rig.pair.layoutVisualizer.currentVoicePoints().size(), (size_t) count);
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
    EXPECT_EQ (rig.pair.xEmphasisArea.getProperties()[qvl::modulationsOverlayModulator].toString(), "VectorSpace3X");
    EXPECT_EQ (rig.pair.yEmphasisArea.getProperties()[qvl::modulationsOverlayModulator].toString(), "VectorSpace3Y");

    rig.window.move (rig.pair.voicesVisualizer, { 125.0f, 125.0f });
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
    EXPECT_FALSE (rig.pair.xEmphasisArea.emphasised);
    EXPECT_TRUE (rig.pair.yEmphasisArea.emphasised);
}
