/*
 * Tests the main editor's layout and composition: each area's bounds at the four heights given by
 * the two expand flags, the children's stacking order and hover tooltips, the voice displays while
 * audio runs, and the effects a fresh editor starts with. Expand flags are written to the editor's
 * UI model and take effect after waitForRefresh. Expected boxes come from main.getLayout() or
 * fixed numbers, so any layout change shows up as a bounds mismatch. Audio blocks are fed straight
 * to the processor, and the displays are polled with pumpUntil because they read the processor's
 * output on timer ticks.
 */
#include "ParameterMirrorSupport.h"
#include "ui/controls/EffectEditors.h"
#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ModulationTags.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Box = juce::Rectangle<int>;

// Both sections collapsed give 657 px. The LFO rows add 82 and the transform rows 181, so both
// together give 657 + 82 + 181 = 920.
TEST (MainEditorParts, EveryAreaAtTheFourHeights)
{
    struct Case
    {
        bool lfos, transforms;
        int height;
    };
    for (auto c : { Case { false, false, 657 }, Case { true, false, 739 }, Case { false, true, 838 }, Case { true, true, 920 } })
    {
        // Tags each failure with the height of the case being run.
        SCOPED_TRACE (c.height);
        // A fresh rig per case, so expand flags from the previous case cannot carry over.
        ControlsRig rig;
        auto ui = rig.editor->getUiModel();
        ui.setProperty ("LfoEditorExpanded", c.lfos, nullptr);
        ui.setProperty ("TransformEditorExpanded", c.transforms, nullptr);
        waitForRefresh();
        auto& main = rig.main();
        // Every box below depends on the height, so a wrong height stops this case instead of
        // cascading mismatches.
        ASSERT_EQ (main.getHeight(), c.height);
        const auto& layout = main.getLayout();

        // The effect area along the bottom, its sections in the grid, the effect knobs inset 7 px.
        auto& area = main.getProcessorEditor();
        // The effect area is 170 px tall and pinned to the bottom edge, whatever the height.
        EXPECT_EQ (area.getBounds(), Box (0, c.height - 170, 1000, 170));
        // Three sections share 1000 px with 6 px margins and gaps: 6..331, 337..662 and 668..994.
        // The last one takes the leftover pixel, so it is 326 wide.
        EXPECT_EQ (area.getSection (0).typeDropDown.getBounds(), Box (6, 6, 325, 30));
        EXPECT_EQ (area.getSection (1).typeDropDown.getBounds(), Box (337, 6, 325, 30));
        EXPECT_EQ (area.getSection (2).typeDropDown.getBounds(), Box (668, 6, 326, 30));
        // dynamic_cast on a reference throws if the third section holds another editor type, which
        // fails the test.
        auto& delay = dynamic_cast<qvl::DelayEditor&> (*area.getSection (2).editor);
        EXPECT_EQ (delay.getBounds(), Box (668, 42, 326, 122));
        EXPECT_EQ (delay.time.control->visualizer->getBounds(), Box (16, 6, 80, 80));
        // The 66 px knob sits 7 px inside its 80 px ring on each side: 16+7 = 23 and 6+7 = 13.
        EXPECT_EQ (delay.time.control->slider->getBounds(), Box (23, 13, 66, 66));
        // The label starts right under the ring, at 6+80 = 86.
        EXPECT_EQ (delay.time.label->getBounds(), Box (6, 86, 100, 30));

        // LFO rows in the three columns, 35 px high while open, collapsed to nothing otherwise.
        for (size_t n = 0; n < 6; ++n)
        {
            auto& lfo = *main.lfoEditors[n];
            const auto cell = layout.lfoEditors[n];
            // The rows keep their cells when collapsed but at zero height, so their parts get
            // zero-height bounds too.
            EXPECT_EQ (cell.getHeight(), c.lfos ? 35 : 0);
            // jmin keeps the expected title width valid if a cell is ever narrower than 25 px.
            EXPECT_EQ (lfo.title.getBounds(), cell.withWidth (juce::jmin (25, cell.getWidth())));
            // The scale ring is a square as tall as the row, flush with the cell's right edge.
            EXPECT_EQ (lfo.scaleSlider.visualizer->getBounds(), Box (cell.getRight() - cell.getHeight(), cell.getY(), cell.getHeight(), cell.getHeight()));
            // The emphasis area reaches 3 px past the cell on every side.
            EXPECT_EQ (lfo.emphasisArea.getBounds(), cell.expanded (3));
        }
        EXPECT_EQ (layout.lfoEditors[0].getX(), 26);
        EXPECT_EQ (layout.lfoEditors[0].getWidth(), 289);

        // Transform rows and shape drop-downs, 5 × 35 px while open.
        for (size_t v = 0; v < 3; ++v)
        {
            auto& space = *main.vectorSpaceEditors[v];
            const auto cell = layout.vectorSpaceEditors[v];
            // 175 px is five 35 px rows: four transforms plus the shape drop-down.
            EXPECT_EQ (cell.getHeight(), c.transforms ? 175 : 0);
            const auto rowHeight = c.transforms ? 35 : 0;
            for (size_t t = 0; t < 4; ++t)
                EXPECT_EQ (space.transformEditors[t]->optionsButton.getBounds(),
                           Box (cell.getX(), cell.getY() + (int) t * rowHeight, 25, rowHeight));
            // The shape drop-down is the fifth row, at 4 × rowHeight below the cell top.
            EXPECT_EQ (space.shapeSelector.getBounds(), Box (cell.getX(), cell.getY() + 4 * rowHeight, cell.getWidth(), rowHeight));
        }

        // The displays: a centred square per cell, at most 250 px.
        for (size_t v = 0; v < 3; ++v)
        {
            auto& pair = *main.vectorSpaceVisualizers[v];
            const auto cell = layout.visualizerPairs[v];
            // The side of the display square is the cell's smaller dimension.
            const auto s = juce::jmin (cell.getWidth(), cell.getHeight());
            // The position is recomputed with integer halving, so an odd leftover rounds down. For
            // example, a 301×250 cell gives s = 250 and an x offset of 25.
            EXPECT_EQ (pair.voicesVisualizer.getBounds(), Box (s, s).withCentre (cell.getCentre()).withPosition (
                                                                cell.getX() + (cell.getWidth() - s) / 2, cell.getY() + (cell.getHeight() - s) / 2));
            EXPECT_LE (cell.getHeight(), 250);
            // The Y emphasis area starts 15 px right of the layout display.
            EXPECT_EQ (pair.yEmphasisArea.getX(), pair.layoutVisualizer.getX() + 15);
        }
        rig.window.saveScreenshot ("main-editor-parts-" + juce::String (c.height));
    }
}

// Child index is paint order, with later children drawn on top. The chain runs from the toggles
// through emphasis areas, traces, titles, rings under knobs and the transform rows to the tooltip
// label, with the processor editor as the very last child.
TEST (MainEditorParts, StackingOrderAndTooltips)
{
    ControlsRig rig;
    auto& main = rig.main();
    auto index = [&main] (juce::Component* c) { return main.getIndexOfChildComponent (c); };

    EXPECT_LT (index (&main.getLfoToggle()), index (&main.lfoEditors[0]->emphasisArea));
    EXPECT_LT (index (&main.lfoEditors[0]->emphasisArea), index (&main.lfoEditors[0]->wave));
    EXPECT_LT (index (&main.lfoEditors[0]->wave), index (&main.lfoEditors[0]->title));
    EXPECT_LT (index (main.lfoEditors[0]->frequencySlider.visualizer.get()), index (main.lfoEditors[0]->frequencySlider.slider.get()));
    EXPECT_LT (index (main.lfoEditors[5]->scaleSlider.slider.get()), index (&main.getTransformToggle()));
    EXPECT_LT (index (&main.getTransformToggle()), index (&main.vectorSpaceEditors[0]->transformEditors[0]->optionsButton));
    EXPECT_LT (index (main.vectorSpaceEditors[0]->transformEditors[3]->ySlider.slider.get()), index (&main.vectorSpaceEditors[0]->shapeSelector));
    EXPECT_LT (index (&main.vectorSpaceEditors[2]->shapeSelector), index (&main.vectorSpaceVisualizers[0]->xEmphasisArea));
    EXPECT_LT (index (&main.vectorSpaceVisualizers[0]->yEmphasisArea), index (&main.vectorSpaceVisualizers[0]->layoutVisualizer));
    EXPECT_LT (index (&main.vectorSpaceVisualizers[0]->layoutVisualizer), index (&main.vectorSpaceVisualizers[0]->voicesVisualizer));
    EXPECT_LT (index (&main.vectorSpaceVisualizers[2]->voicesVisualizer), index (&main.getTooltipLabel()));
    EXPECT_EQ (main.getChildComponent (main.getNumChildComponents() - 1), &main.getProcessorEditor());

    auto ui = rig.editor->getUiModel();
    auto& voices = main.vectorSpaceVisualizers[1]->voicesVisualizer;
    // Hovering a voice display shows its tooltip and lights both axis modulators of its vector
    // space.
    rig.window.move (voices, ControlsRig::centreOf (voices));
    EXPECT_EQ (ui["Tooltip"].toString(), "Vector Space 2 Visualizer");
    EXPECT_TRUE ((bool) rig.modulations()["VectorSpace2X"]);
    EXPECT_TRUE ((bool) rig.modulations()["VectorSpace2Y"]);
    rig.window.leave();
    // Shape drop-downs and option buttons have zero height while collapsed, so the transform rows
    // are expanded before they are hovered.
    ui.setProperty ("TransformEditorExpanded", true, nullptr);
    waitForRefresh();
    auto& shape = main.vectorSpaceEditors[2]->shapeSelector;
    rig.window.move (shape, ControlsRig::centreOf (shape));
    EXPECT_EQ (ui["Tooltip"].toString(), "Vector Space 3 Initial Shape");
    auto& options = main.vectorSpaceEditors[0]->transformEditors[1]->optionsButton;
    rig.window.move (options, ControlsRig::centreOf (options));
    EXPECT_EQ (ui["Tooltip"].toString(), "Transform 2 Options");
}

TEST (MainEditorParts, TheDisplaysShowTheRunningVoices)
{
    ControlsRig rig;
    // Eight voices, so each display should hold eight points once blocks have run.
    setAndMirror (rig, "VoiceCount", qvl::voiceCountRange.convertTo0to1 (8.0f));
    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 10; ++i)
    {
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
        // Without these ticks the blocks would all run before any display read them.
        waitForTimerTicks (1); // the displays read each block
    }
    for (auto& pair : rig.main().vectorSpaceVisualizers)
    {
        // Positions can take several ticks to arrive, so this waits until eight points exist and
        // the first two differ.
        EXPECT_TRUE (pumpUntil ([&] { auto p = pair->layoutVisualizer.currentVoicePoints(); return p.size() == 8u && p[0] != p[1]; }));
        const auto points = pair->voicesVisualizer.currentVoicePoints();
        ASSERT_EQ (points.size(), 8u);
        const auto layoutPoints = pair->layoutVisualizer.currentVoicePoints();
        // Becomes true once any point differs from the first one, so every voice at one spot
        // fails.
        bool spread = false;
        for (auto p : layoutPoints)
            spread = spread || p != layoutPoints.front();
        EXPECT_TRUE (spread) << "the layout positions of eight voices differ";
    }
    rig.window.saveScreenshot ("main-editor-running-voices");
}

TEST (MainEditorParts, AFreshEditorShowsTheStarterEffects)
{
    ControlsRig rig;
    auto& area = rig.main().getProcessorEditor();
    // The drop-down texts are trimmed, so any padding around the effect names does not matter.
    EXPECT_EQ (area.getSection (0).typeDropDown.getText().trim(), "Distortion");
    EXPECT_EQ (area.getSection (1).typeDropDown.getText().trim(), "Allpass");
    EXPECT_EQ (area.getSection (2).typeDropDown.getText().trim(), "Delay");

    auto& distortion = dynamic_cast<qvl::DistortionEditor&> (*area.getSection (0).editor);
    EXPECT_EQ (distortion.typeLabel.getText(), "Bitcrush");
    // The value parts keep their zero-padded forms, such as 093%, as the labels show them.
    EXPECT_EQ (distortion.amount.label->getText(), "Amount: 093%");
    EXPECT_EQ (dynamic_cast<qvl::AllpassEditor&> (*area.getSection (1).editor).cutoff.label->getText(), "Cutoff: 01.1khz");
    EXPECT_EQ (dynamic_cast<qvl::DelayEditor&> (*area.getSection (2).editor).time.label->getText(), "Time: 060%");
}
