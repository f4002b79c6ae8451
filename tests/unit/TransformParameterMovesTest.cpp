/*
 * Checks the menu actions that move or reset one transform's parameter set inside a vector space.
 * Each test builds a processor with its component data and usually gives every parameter a
 * different value. It snapshots all values into a map keyed by identifier, runs one menu item,
 * then compares the snapshots. A GestureRecorder counts the gestures the action makes, and their
 * order pins down which parameters were touched and in what sequence.
 */
#include "ProcessorComponentData.h"
#include "dsp/modulation/TransformController.h"
#include "ui/controls/TransformParameterMoves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace quorvel::test;

namespace
{
// Snapshot of every parameter's value keyed by identifier text; whole snapshots compare with ==
// and != so one check covers all parameters at once.
std::map<juce::String, float> valuesOf (QuorvelAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const auto& id : processor.getParameterIds())
        values[id.toString()] = processor.getParameter (id)->getValue();
    return values;
}

// Gives parameter n the fractional part of n times 0.618034 for n = 1, 2, ..., so a value that
// moved to another parameter shows up as a changed value.
void fillDistinct (QuorvelAudioProcessor& processor)
{
    int n = 0;
    for (const auto& id : processor.getParameterIds())
        processor.getParameter (id)->setValue (std::fmod (0.618034f * (float) ++n, 1.0f));
}

// Maps an identifier of transform from to the matching one of transform to, keeping prefix and
// depth suffix: X_VectorSpace3Transform2_Macro1 with 2 and 3 becomes
// X_VectorSpace3Transform3_Macro1.
juce::String withTransform (const juce::String& id, int from, int to)
{
    return id.replace ("Transform" + juce::String (from), "Transform" + juce::String (to));
}
} // namespace

TEST (TransformParameterMoves, MoveDownExchangesTheTwentyFourPairsAndNothingElse)
{
    QuorvelAudioProcessor processor;
    ProcessorComponentData data (processor);
    fillDistinct (processor);
    const auto before = valuesOf (processor);

    GestureRecorder recorder (processor);
    // Moving transform 2 of vector space 3 down exchanges it with transform 3; each of its 24
    // parameters (enable, type, X, Y and twenty depths) swaps value with its counterpart.
    qvl::applyTransformMenuItem (data, 3, 2, qvl::moveDownItem);
    const auto after = valuesOf (processor);

    int exchanged = 0;
    for (const auto& [id, value] : before)
    {
        if (id.contains ("VectorSpace3Transform2"))
        {
            EXPECT_EQ (after.at (id), before.at (withTransform (id, 2, 3))) << id;
            ++exchanged;
        }
        else if (id.contains ("VectorSpace3Transform3"))
            EXPECT_EQ (after.at (id), before.at (withTransform (id, 3, 2))) << id;
        else
            EXPECT_EQ (after.at (id), value) << id;
    }
    EXPECT_EQ (exchanged, 24);

    bool wellFormed = false;
    const auto gestures = recorder.gestures (wellFormed);
    EXPECT_TRUE (wellFormed);
    // Two gestures per swapped pair, with the lower transform's parameter first and each axis
    // followed by its depths, so index 4 is X and index 6 is the first X depth.
    ASSERT_EQ (gestures.size(), 48u);
    EXPECT_EQ (gestures[0], "Enable_VectorSpace3Transform2");
    EXPECT_EQ (gestures[1], "Enable_VectorSpace3Transform3");
    EXPECT_EQ (gestures[4], "X_VectorSpace3Transform2");
    EXPECT_EQ (gestures[6], "X_VectorSpace3Transform2_Macro1");
    EXPECT_EQ (gestures[47], "Y_VectorSpace3Transform3_Lfo6");
}

TEST (TransformParameterMoves, MoveUpThenMoveDownOnTheNeighbourRestoresEveryValue)
{
    for (int t = 2; t <= 4; ++t)
    {
        QuorvelAudioProcessor processor;
        ProcessorComponentData data (processor);
        fillDistinct (processor);
        const auto before = valuesOf (processor);
        qvl::applyTransformMenuItem (data, 1, t, qvl::moveUpItem);
        // Guards against the move doing nothing, which would let the restore check below pass
        // trivially.
        EXPECT_NE (valuesOf (processor), before);
        // Moving transform t - 1 down exchanges the same pair back, for t = 2, 3 and 4.
        qvl::applyTransformMenuItem (data, 1, t - 1, qvl::moveDownItem);
        EXPECT_EQ (valuesOf (processor), before) << t;
    }
}

TEST (TransformParameterMoves, ResetSetsTheTransformAndItsDepthsToDefaults)
{
    QuorvelAudioProcessor processor;
    ProcessorComponentData data (processor);
    fillDistinct (processor);
    const auto before = valuesOf (processor);

    GestureRecorder recorder (processor);
    qvl::applyTransformMenuItem (data, 2, 4, qvl::resetItem);

    bool wellFormed = false;
    // One gesture per parameter of the reset transform: its four controls and twenty depths.
    EXPECT_EQ (recorder.gestures (wellFormed).size(), 24u);
    EXPECT_TRUE (wellFormed);
    for (const auto& [id, value] : valuesOf (processor))
    {
        auto* parameter = processor.getParameter (juce::Identifier (id));
        // Only parameters of transform 4 in vector space 2 return to their defaults; every other
        // one keeps its value from fillDistinct.
        EXPECT_EQ (value, id.contains ("VectorSpace2Transform4") ? parameter->getDefaultValue() : before.at (id)) << id;
    }
}

TEST (TransformParameterMoves, MissingParametersAndNeighboursAreSkipped)
{
    QuorvelAudioProcessor processor;
    ProcessorComponentData data (processor);
    // Values stay at their defaults here, so the depth reset below leaves the snapshot unchanged
    // while still recording its one gesture.
    const auto before = valuesOf (processor);
    GestureRecorder recorder (processor);

    // A swap whose second identifier does not exist makes no gesture and changes nothing.
    qvl::swapParameterValues (data, "Enable_VectorSpace1Transform1", "NoSuchParameter");
    // Transform 1 has no neighbour above and transform 4 none below, and item 7 is expected to do
    // nothing, so these three calls leave values and gestures alone.
    qvl::applyTransformMenuItem (data, 1, 1, qvl::moveUpItem);
    qvl::applyTransformMenuItem (data, 1, 4, qvl::moveDownItem);
    qvl::applyTransformMenuItem (data, 1, 2, 7);
    // A depth identifier has a source, so no depths of depths are looked for.
    qvl::resetTransformParameter (data, { "X", "VectorSpace1Transform1", "Macro1" }, true);

    bool wellFormed = false;
    EXPECT_EQ (recorder.gestures (wellFormed), std::vector<juce::String> { "X_VectorSpace1Transform1_Macro1" });
    EXPECT_EQ (valuesOf (processor), before);
}
