/*
 * Tests the slider and toggle visualizer bases, which paint whatever the ParameterValuesModel's
 * values tree holds and never the parameter itself. A visualizer reads the tree when it is built
 * and stops listening when it is destroyed. It repaints only when the model writes a new value.
 * The probes record the value each paint receives.
 */
#include "ToolkitTestProcessor.h"
#include "UiTestHarness.h"
#include "ui/toolkit/ParameterValuesModel.h"
#include "ui/toolkit/VisualizerBases.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
struct SliderProbe : exl::SliderVisualizerBase
{
    using exl::SliderVisualizerBase::SliderVisualizerBase;
    void paintSlider (juce::Graphics&, float value) override { painted.push_back (value); }
    std::vector<float> painted;
};

struct ToggleProbe : exl::ToggleButtonVisualizer
{
    using exl::ToggleButtonVisualizer::ToggleButtonVisualizer;
    void paintToggle (juce::Graphics&, bool on) override { painted.push_back (on); }
    std::vector<bool> painted;
};

// Gives the probe a size and renders a snapshot, so paint runs at once without a window, then
// answers the value that paint received.
template <typename Probe>
auto paintOnce (Probe& probe)
{
    probe.setSize (20, 20);
    probe.createComponentSnapshot (probe.getLocalBounds());
    return probe.painted.back();
}
} // namespace

TEST (VisualizerBases, DrawWhatTheValuesTreeHolds)
{
    ToolkitTestProcessor processor;
    exl::ParameterValuesModel model;
    model.addParameter (processor.parameter ("Amount"));
    model.addParameter (processor.parameter ("Toggle"));

    // Built before the first pass: nothing in the tree yet.
    SliderProbe slider (model.getTree(), "Amount");
    ToggleProbe toggle (model.getTree(), "Toggle");
    EXPECT_TRUE (slider.getValue().isVoid());
    // Until the first mirror the value is void, which paints as 0 and as off.
    EXPECT_EQ (paintOnce (slider), 0.0f);
    EXPECT_FALSE (paintOnce (toggle));

    model.mirrorValues();
    // 0.2 is what the first mirror writes for Amount.
    EXPECT_FLOAT_EQ (paintOnce (slider), 0.2f);

    struct Case
    {
        float toggle;
        bool on;
    };
    // These cases show a toggle on for any of the non-zero normalised values tried, 0.3 included.
    for (auto c : { Case { 0.3f, true }, Case { 0.0f, false }, Case { 1.0f, true } })
    {
        processor.parameter ("Toggle").setValue (c.toggle);
        model.mirrorValues();
        EXPECT_EQ (paintOnce (toggle), c.on) << c.toggle;
    }

    processor.parameter ("Amount").setValue (0.5f);
    EXPECT_FLOAT_EQ (paintOnce (slider), 0.2f) << "the parameter itself is never read";
    model.mirrorValues();
    EXPECT_FLOAT_EQ (paintOnce (slider), 0.5f);

    {
        // A visualizer built after a mirror holds the tree's current value from its construction.
        auto late = std::make_unique<SliderProbe> (model.getTree(), "Amount");
        EXPECT_FLOAT_EQ ((float) late->getValue(), 0.5f);
    }
    processor.parameter ("Amount").setValue (0.75f);
    model.mirrorValues(); // the destroyed visualizer is no longer called
}

TEST (VisualizerBases, RepaintOnlyWhenTheModelWritesANewValue)
{
    ToolkitTestProcessor processor;
    exl::ParameterValuesModel model;
    model.addParameter (processor.parameter ("Amount"));
    model.mirrorValues();
    SliderProbe slider (model.getTree(), "Amount");
    slider.setSize (40, 40);
    TestWindow window (slider);
    // Waits for the first paint through the real window before counting paints.
    ASSERT_TRUE (pumpUntil ([&] { return ! slider.painted.empty(); }));

    // The window system may draw frames of its own; none of them shows anything new.
    slider.painted.clear();
    // Four passes of the 16 ms refreshes with nothing changed, then any repaint that was asked for
    // is painted now, so a needless one would show here.
    waitForTimerTicks (4);
    window.paintPendingNow();
    for (auto value : slider.painted)
        EXPECT_FLOAT_EQ (value, 0.2f) << "an idle model changes nothing";

    slider.painted.clear();
    processor.parameter ("Amount").setValue (0.25f);
    // After a change, waits for its paint, another refresh and any pending paint; every one of
    // these paints must show the new value, none the old.
    ASSERT_TRUE (pumpUntil ([&] { return ! slider.painted.empty(); }));
    waitForRefresh();
    window.paintPendingNow();
    for (auto value : slider.painted)
        EXPECT_EQ (value, 0.25f);
}
