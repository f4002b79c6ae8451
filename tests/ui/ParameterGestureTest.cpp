/*
 * Tests how a parameter handler brackets edits into host gestures, maps values between a
 * parameter's range and 0..1, and steps values, and how a values model copies parameter values
 * into a tree. Each test builds a fresh ToolkitTestProcessor and reaches parameters by id.
 * GestureSpy records the begin and end events a processor reports, so each test can count them. In
 * the model tests, each parameter is added before mirrorValues runs, and each pass writes the tree
 * only where a value differs from the last pass.
 */
#include "ToolkitTestProcessor.h"
#include "UiTestHarness.h"
#include "ui/toolkit/ParameterHandler.h"
#include "ui/toolkit/ParameterValuesModel.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

TEST (ParameterHandler, NestedBracketsGiveTheHostOneBeginAndOneEnd)
{
    ToolkitTestProcessor processor;
    GestureSpy spy (processor);
    exl::ParameterHandler handler (&processor.parameter ("Amount"));

    handler.beginChangeGesture();
    handler.beginChangeGesture();
    handler.setNormalisedValue (0.3f);
    // The inner end closes only the inner bracket; the host must still see nothing until the outer
    // end.
    handler.endChangeGesture();
    EXPECT_EQ (spy.count (Kind::end), 0);
    EXPECT_TRUE (handler.isGestureOpen());
    handler.endChangeGesture();
    EXPECT_EQ (spy.count (Kind::begin), 1);
    EXPECT_EQ (spy.count (Kind::end), 1);
    EXPECT_TRUE (spy.bracketsBalanced());
    // The single recorded value shows that setNormalisedValue inside the open bracket reached the
    // host once.
    EXPECT_EQ (spy.values ("Amount"), std::vector<float> { 0.3f });
}

TEST (ParameterHandler, ValuesInRangeUnitsAndNeutralWithoutParameter)
{
    ToolkitTestProcessor processor;
    exl::ParameterHandler steps (&processor.parameter ("Steps"));
    exl::ParameterHandler amount (&processor.parameter ("Amount"));

    struct Case
    {
        exl::ParameterHandler& handler;
        float set, normalised;
    };
    // Steps appears to span 1..16 by these cases: 4 maps to (4 − 1) / 15, 40 clamps to 1 and −3
    // clamps to 0. Amount clamps 1.5 and −0.5 to its ends.
    const Case cases[] = {
        { steps, 16.0f, 1.0f }, { steps, 40.0f, 1.0f }, { steps, -3.0f, 0.0f }, { steps, 4.0f, 3.0f / 15.0f },
        { amount, 1.5f, 1.0f }, { amount, -0.5f, 0.0f }, { amount, 0.25f, 0.25f },
    };
    for (const auto& c : cases)
    {
        c.handler.setValue (c.set);
        EXPECT_FLOAT_EQ (c.handler.getNormalisedValue(), c.normalised) << c.set;
    }

    // Stored as given: callers clamp.
    amount.setNormalisedValue (1.25f);
    EXPECT_FLOAT_EQ (amount.getNormalisedValue(), 1.25f);
    amount.resetToDefaultValue();
    // Resetting uses the parameter's default, 0.2, and ignores the out-of-range 1.25 set just
    // before.
    EXPECT_FLOAT_EQ (amount.getValue(), 0.2f);

    // With no parameter, every call is a no-op and every read falls back to zero or a 0..1 range.
    exl::ParameterHandler none (nullptr);
    none.beginChangeGesture();
    none.setValue (5.0f);
    none.setNormalisedValue (0.5f);
    none.resetToDefaultValue();
    none.endChangeGesture();
    EXPECT_EQ (none.getNormalisedValue(), 0.0f);
    EXPECT_EQ (none.getValue(), 0.0f);
    EXPECT_EQ (none.getNormalisableRange().start, 0.0f);
    EXPECT_EQ (none.getNormalisableRange().end, 1.0f);
}

TEST (ParameterHandler, StepParameterValue)
{
    ToolkitTestProcessor processor;
    exl::ParameterHandler steps (&processor.parameter ("Steps"));

    struct Case
    {
        float from;
        int by;
        float to;
    };
    // Steps moves by whole intervals and stops at its ends: 16 + 1 stays 16, 1 − 1 stays 1, and 8
    // − 3 gives 5.
    for (auto c : { Case { 16, 1, 16 }, Case { 1, -1, 1 }, Case { 8, 1, 9 }, Case { 8, -3, 5 } })
    {
        steps.setValue (c.from);
        exl::stepParameterValue (steps, c.by);
        EXPECT_FLOAT_EQ (steps.getValue(), c.to) << c.from << " by " << c.by;
    }

    // Without an interval: added, clamped to the range and truncated toward zero.
    struct Continuous : exl::IParameterGesture
    {
        float value = 0.0f;
        // No interval is given, so stepParameterValue takes the continuous path.
        juce::NormalisableRange<float> range { 0.0f, 10.0f };
        void beginChangeGesture() override {}
        void endChangeGesture() override {}
        juce::NormalisableRange<float> getNormalisableRange() const override { return range; }
        void setNormalisedValue (float v) override { value = range.convertFrom0to1 (v); }
        void setValue (float v) override { value = v; }
        float getNormalisedValue() const override { return range.convertTo0to1 (value); }
        float getValue() const override { return value; }
        void resetToDefaultValue() override {}
    } continuous;
    // 2.7 + 1 = 3.7 truncates to 3; 9.5 + 1 = 10.5 clamps to 10; 0.4 − 1 = −0.6 clamps to 0.
    for (auto c : { Case { 2.7f, 1, 3.0f }, Case { 9.5f, 1, 10.0f }, Case { 0.4f, -1, 0.0f } })
    {
        continuous.value = c.from;
        exl::stepParameterValue (continuous, c.by);
        EXPECT_FLOAT_EQ (continuous.value, c.to) << c.from << " by " << c.by;
    }
}

namespace
{
// Collects the name of each property changed on the tree; the destructor removes the listener so
// the tree never calls a dead object.
struct NotificationCounter : juce::ValueTree::Listener
{
    explicit NotificationCounter (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~NotificationCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { changed.add (p.toString()); }
    juce::ValueTree tree;
    juce::StringArray changed;
};
} // namespace

TEST (ParameterValuesModel, MirrorsOnlyWhatChanged)
{
    ToolkitTestProcessor processor;
    exl::ParameterValuesModel model;
    for (auto& id : processor.getParameterIds())
        model.addParameter (*processor.getParameter (id));

    NotificationCounter counter (model.getTree());
    model.mirrorValues();
    // The first pass writes every property once. The cast to int matches the int size that
    // StringArray reports.
    EXPECT_EQ (counter.changed.size(), (int) processor.getParameterIds().size());
    for (auto& id : processor.getParameterIds())
    {
        ASSERT_TRUE (model.getTree()[id].isDouble()) << id.toString();
        EXPECT_DOUBLE_EQ ((double) model.getTree()[id], (double) processor.getParameter (id)->getValue());
    }

    counter.changed.clear();
    // Nothing changed since the last pass, so no property is written and no listener fires.
    model.mirrorValues();
    EXPECT_TRUE (counter.changed.isEmpty());

    // A value the host set (without any listener of the editor hearing it) shows at the next pass.
    processor.parameter ("Amount").setValue (0.625f);
    model.mirrorValues();
    EXPECT_EQ (counter.changed, juce::StringArray ({ "Amount" }));
    EXPECT_DOUBLE_EQ ((double) model.getTree()["Amount"], 0.625);

    // And the timer runs the same pass.
    processor.parameter ("Toggle").setValue (1.0f);
    // With no explicit pass, only the model's own timer can make the tree follow, so the test
    // pumps messages until it does.
    EXPECT_TRUE (pumpUntil ([&] { return (double) model.getTree()["Toggle"] == 1.0; }));
}

TEST (ParameterValuesModel, PrivateParameterEditReachesOnlyTheDummyProcessor)
{
    ToolkitTestProcessor processor;
    GestureSpy hostSide (processor);
    GestureSpy privateSide (processor.privateProcessor());
    exl::ParameterValuesModel model;
    model.addParameter (processor.parameter ("Amount_Lfo1"));
    model.mirrorValues();

    exl::ParameterHandler handler (&processor.parameter ("Amount_Lfo1"));
    handler.beginChangeGesture();
    handler.setValue (0.5f);
    handler.endChangeGesture();

    // 0.5 in the parameter's range is stored as normalised 0.75.
    EXPECT_FLOAT_EQ (processor.parameter ("Amount_Lfo1").getValue(), 0.75f);
    // The begin and end go to the private processor's spy alone; the host-side spy records no
    // event.
    EXPECT_TRUE (hostSide.events.empty());
    EXPECT_EQ (privateSide.count (Kind::begin, "Amount_Lfo1"), 1);
    EXPECT_EQ (privateSide.count (Kind::end, "Amount_Lfo1"), 1);
    model.mirrorValues();
    EXPECT_DOUBLE_EQ ((double) model.getTree()["Amount_Lfo1"], 0.75);
}
