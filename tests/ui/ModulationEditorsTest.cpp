/*
 * Tests the LFO row, its scrolling trace, and the transform row editor with its options menu. Rows
 * are built straight from parameter id sets, added to the rig's main editor and laid out into a
 * rectangle that layout consumes. Parameters are written with setAndMirror or
 * setValueNotifyingHost. Pointer moves and clicks go through the rig's test window, and tooltips
 * and modulator highlights are read back from the UI and modulations models. The move-down test
 * compares full snapshots of every parameter value, so it proves that only the two exchanged
 * transforms changed.
 */
#include "ParameterMirrorSupport.h"
#include "ui/controls/LfoEditor.h"
#include "ui/controls/ModulationTags.h"
#include "ui/toolkit/ToolkitIdentifiers.h"
#include "ui/controls/TransformEditor.h"
#include "ui/controls/TransformParameterMoves.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
// Snapshots every parameter's normalised value by id; at() on the map fails loudly if an id is
// missing afterwards.
std::map<juce::String, float> valuesOf (QuorvelAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const auto& id : processor.getParameterIds())
        values[id.toString()] = processor.getParameter (id)->getValue();
    return values;
}

// Collects the item texts in menu order, so joined strings compare order as well as content.
juce::StringArray menuTexts (qvl::ClickMenu& menu)
{
    juce::StringArray texts;
    for (auto item : menu.getItems())
        texts.add (item.getProperty (exl::ChoiceParameterModel_Choice_Text).toString());
    return texts;
}
} // namespace

TEST (LfoEditor, EnableStateHoverEmphasisAndTooltips)
{
    ControlsRig rig;
    setAndMirror (rig, "Enable_Lfo3", 0.0f);
    // The row for LFO 3 is built while Enable_Lfo3 is 0, so its initial disabled state is checked.
    qvl::LfoEditor lfo (*rig.editor, qvl::LfoModulatorController::makeParameterIds (3));
    lfo.addToParent (rig.main());
    juce::Rectangle<int> row (26, 200, 289, 35);
    // layout takes its space out of the rectangle it is given, leaving it empty here.
    lfo.layout (row);
    EXPECT_TRUE (row.isEmpty());
    EXPECT_EQ (lfo.title.getText(), "L3");
    EXPECT_EQ (lfo.wave.getBounds(), juce::Rectangle<int> (26, 200, 25, 35));

    // Disabled, only the enable button stays usable. The knobs are disabled at their 25 px width
    // and their rings hidden.
    EXPECT_FALSE (lfo.shapeSelector.isEnabled());
    EXPECT_FALSE (lfo.syncTypeSelector.isEnabled());
    EXPECT_TRUE (lfo.enableButton.isEnabled());
    for (auto* knob : { &lfo.frequencySlider, &lfo.scaleSlider })
    {
        EXPECT_FALSE (knob->slider->isEnabled());
        EXPECT_FALSE (knob->visualizer->isVisible()) << "hidden from the start, also after being added";
        EXPECT_EQ (knob->slider->getWidth(), 25);
    }
    rig.window.click (lfo.enableButton, ControlsRig::centreOf (lfo.enableButton));
    // The checks below wait until the click's write to Enable_Lfo3 has been mirrored.
    waitForMirror (rig, { "Enable_Lfo3" });
    EXPECT_TRUE (lfo.shapeSelector.isEnabled());
    EXPECT_TRUE (lfo.syncTypeSelector.isEnabled());
    for (auto* knob : { &lfo.frequencySlider, &lfo.scaleSlider })
    {
        EXPECT_TRUE (knob->slider->isEnabled());
        EXPECT_TRUE (knob->visualizer->isVisible());
    }

    auto modulations = rig.modulations();
    auto ui = rig.editor->getUiModel();
    struct Part
    {
        juce::Component* component;
        const char* tooltip;
    };
    for (auto part : { Part { &lfo.title, "LFO 3" }, Part { &lfo.enableButton, "LFO 3 Enable" },
                       Part { &lfo.shapeSelector, "LFO 3 Shape" }, Part { &lfo.syncTypeSelector, "LFO 3 Sync Type" },
                       Part { lfo.frequencySlider.slider.get(), "LFO 3 Frequency" }, Part { lfo.scaleSlider.slider.get(), "LFO 3 Output Scale" } })
    {
        ui.setProperty ("HoveredParameter", "Mix", nullptr); // closes an amount popup over the row
        // Delivers pending messages so that closing is done before the next part is hovered.
        flushMessages();
        rig.window.move (*part.component, ControlsRig::centreOf (*part.component));
        // Each part lights Lfo3 and sets its own tooltip, and leaving the window clears Lfo3
        // again.
        EXPECT_TRUE ((bool) modulations["Lfo3"]) << part.tooltip;
        EXPECT_EQ (ui["Tooltip"].toString(), part.tooltip);
        EXPECT_TRUE (lfo.emphasisArea.emphasised);
        rig.window.leave();
        EXPECT_FALSE ((bool) modulations["Lfo3"]) << part.tooltip;
    }
    // The emphasis area's rim, outside the row's parts.
    rig.window.move (lfo.emphasisArea, { 1.0f, 1.0f });
    EXPECT_TRUE ((bool) modulations["Lfo3"]);
    rig.window.leave();

    // Emphasis follows only Lfo3's flag in the modulations model: lighting Lfo4 changes nothing,
    // and clearing Lfo3 turns it off.
    qvl::ModulationsModel::setMonoModulatorShown (modulations, qvl::MonoModulatorId::Lfo3, true);
    EXPECT_TRUE (lfo.emphasisArea.emphasised);
    qvl::ModulationsModel::setMonoModulatorShown (modulations, qvl::MonoModulatorId::Lfo4, true);
    EXPECT_TRUE (lfo.emphasisArea.emphasised);
    qvl::ModulationsModel::setMonoModulatorShown (modulations, qvl::MonoModulatorId::Lfo3, false);
    EXPECT_FALSE (lfo.emphasisArea.emphasised);
    // The emphasis area carries its modulator's name as a component property.
    EXPECT_EQ (lfo.emphasisArea.getProperties()[qvl::modulationsOverlayModulator].toString(), "Lfo3");
}

// The trace keeps at most 2·width − 1 samples with the newest at the front. Width 25 keeps 49 of
// 100 pushes, with 99 in front; width 10 keeps 19.
TEST (LfoEditor, TheTraceKeepsAtMostTwiceItsWidthLessOne)
{
    qvl::LfoEditor::Wave wave;
    for (int i = 0; i < 10; ++i)
        wave.push (0.5f);
    // With zero width the bound is negative, so nothing is stored.
    EXPECT_TRUE (wave.history.empty()) << "no width, no samples";

    wave.setSize (25, 35);
    for (int i = 0; i < 100; ++i)
        wave.push ((float) i);
    EXPECT_EQ (wave.history.size(), 49u);
    EXPECT_EQ (wave.history.front(), 99.0f);

    wave.setSize (10, 35);
    // A resize alone does not trim; only the next push applies the new bound.
    EXPECT_EQ (wave.history.size(), 49u) << "kept until the next sample";
    wave.createComponentSnapshot (wave.getLocalBounds()); // squeezed, out-of-range samples drawn at the edges
    wave.push (-3.0f);
    EXPECT_EQ (wave.history.size(), 19u);

    // A one-sample trace is drawn only to show painting it runs; nothing is asserted.
    wave.history = { 0.25f };
    wave.createComponentSnapshot (wave.getLocalBounds());
}

TEST (LfoEditor, TheTraceFollowsTheRunningLfo)
{
    ControlsRig rig;
    qvl::LfoEditor lfo (*rig.editor, qvl::LfoModulatorController::makeParameterIds (1));
    lfo.addToParent (rig.main());
    juce::Rectangle<int> row (26, 200, 289, 35);
    lfo.layout (row);
    setAndMirror (rig, "Enable_Lfo1", 1.0f);

    rig.processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
    {
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
        waitForTimerTicks (1); // the row's display reads each block
    }
    // Several samples must arrive from the running LFO while the 25 px bound of 49 still holds.
    EXPECT_TRUE (pumpUntil ([&] { return lfo.wave.history.size() > 2u; }));
    EXPECT_LE (lfo.wave.history.size(), 49u);
    rig.window.saveScreenshot ("lfo-row");
}

// Transform 1 has no Move Up and transform 4 no Move Down; all four end with Reset, and the menu
// opens to the right of its button.
TEST (TransformEditor, MenuItemsByPosition)
{
    ControlsRig rig;
    const char* expected[] = { "Move Down,Reset", "Move Up,Move Down,Reset", "Move Up,Move Down,Reset", "Move Up,Reset" };
    for (int t = 1; t <= 4; ++t)
    {
        qvl::TransformEditor editor (*rig.editor, qvl::TransformController::makeParameterIds (2, t));
        EXPECT_EQ (menuTexts (editor.optionsMenu).joinIntoString (","), expected[t - 1]) << t;
        EXPECT_EQ (editor.optionsMenu.alignment, exl::PopupAlignment::RightOf);
    }
}

TEST (TransformEditor, MoveDownThroughTheMenuExchangesWithTheNeighbour)
{
    ControlsRig rig;
    qvl::VectorSpaceEditor space (*rig.editor, 3);
    for (auto& t : space.transformEditors)
        t->addToParent (rig.main());
    rig.main().addAndMakeVisible (space.shapeSelector);
    juce::Rectangle<int> area (26, 250, 289, 175);
    // Four 35 px transform rows come first, then the shape drop-down at 250 + 4·35 = 390.
    space.layout (area);
    EXPECT_EQ (space.shapeSelector.getBounds(), juce::Rectangle<int> (26, 390, 289, 35));
    EXPECT_TRUE (area.isEmpty());

    // Transform 2 is on, with X 0.9 and an Lfo2 depth of 0.8, and transform 3 is off, so an
    // exchange moves values that differ.
    setAndMirror (rig, "Enable_VectorSpace3Transform2", 1.0f);
    setAndMirror (rig, "Enable_VectorSpace3Transform3", 0.0f);
    setAndMirror (rig, "X_VectorSpace3Transform2", 0.9f);
    rig.parameter ("X_VectorSpace3Transform2_Lfo2").setValueNotifyingHost (0.8f);
    const auto before = valuesOf (rig.processor);

    auto& options = space.transformEditors[1]->optionsButton;
    rig.window.click (options, ControlsRig::centreOf (options));
    auto& popup = space.transformEditors[1]->optionsMenu.getPopup();
    ASSERT_TRUE (popup.exists());
    auto* menu = dynamic_cast<qvl::DropDownButton::Menu*> (rig.editor->getContent (popup.id));
    ASSERT_NE (menu, nullptr);
    // RightOf places the menu's left edge on the button's right edge in editor coordinates.
    EXPECT_EQ (menu->getX(), rig.editor->getLocalArea (&options, options.getLocalBounds()).getRight());
    // For transform 2 the items are Move Up, Move Down, Reset, so index 1 is Move Down.
    auto& moveDown = *menu->getButtons()[1];
    rig.window.click (moveDown, ControlsRig::centreOf (moveDown));
    // The values are read only once the popup has closed.
    pumpUntil ([&] { return ! popup.exists(); });

    const auto after = valuesOf (rig.processor);
    // Transform 3 takes transform 2's enable, X and modulation depth, and transform 2 takes
    // transform 3's off state.
    EXPECT_EQ (after.at ("Enable_VectorSpace3Transform3"), 1.0f);
    EXPECT_EQ (after.at ("Enable_VectorSpace3Transform2"), 0.0f);
    EXPECT_EQ (after.at ("X_VectorSpace3Transform3"), before.at ("X_VectorSpace3Transform2"));
    EXPECT_EQ (after.at ("X_VectorSpace3Transform3_Lfo2"), 0.8f);
    // Every parameter outside the two exchanged transforms keeps its value.
    for (const auto& [id, value] : before)
        if (! id.contains ("VectorSpace3Transform2") && ! id.contains ("VectorSpace3Transform3"))
            EXPECT_EQ (after.at (id), value) << id;
}

TEST (TransformEditor, YKnobRuleAndTooltipsOverEveryTypeOnAndOff)
{
    ControlsRig rig;
    qvl::TransformEditor editor (*rig.editor, qvl::TransformController::makeParameterIds (1, 2));
    editor.addToParent (rig.main());
    juce::Rectangle<int> row (26, 300, 289, 35);
    editor.layout (row);
    // Rows are transform types. Type 0 has no tooltips and type 3 only an X one; type 7 shows the
    // same text on both knobs.
    const char* tooltips[8][2] = { { "", "" },
                                   { "Transform 2 X Offset", "Transform 2 Y Offset" },
                                   { "Transform 2 X Scale", "Transform 2 Y Scale" },
                                   { "Transform 2 Rotation", "" },
                                   { "Transform 2 X Modulo Range", "Transform 2 Y Modulo Range" },
                                   { "Transform 2 Amplitude", "Transform 2 Phase Shift" },
                                   { "Transform 2 Amount", "Transform 2 Pre Rotation" },
                                   { "Transform 2 Warp", "Transform 2 Warp" } };
    for (auto on : { true, false })
        for (int type = 0; type < 8; ++type)
        {
            // Either order of the two writes ends in the same state.
            for (auto enableFirst : { true, false })
            {
                if (enableFirst)
                    setAndMirror (rig, "Enable_VectorSpace1Transform2", on ? 1.0f : 0.0f);
                // Eight types spread over 0..1 in steps of 1/7, so type 3 is written as 3/7.
                setAndMirror (rig, "Type_VectorSpace1Transform2", (float) type / 7.0f);
                if (! enableFirst)
                    setAndMirror (rig, "Enable_VectorSpace1Transform2", on ? 1.0f : 0.0f);

                // Y is active only when the transform is on and its type is not 3, the one without
                // a Y tooltip.
                EXPECT_EQ (editor.isYActive(), on && type != 3) << on << " " << type;
                EXPECT_EQ (editor.ySlider.slider->isEnabled(), on && type != 3);
                EXPECT_EQ (editor.ySlider.visualizer->isVisible(), on && type != 3);
                EXPECT_EQ (editor.xSlider.slider->isEnabled(), on);
                EXPECT_EQ (editor.typeSelector.isEnabled(), on);
                // The tooltips depend on the type alone, not on whether the transform is on.
                EXPECT_EQ (editor.getXTooltip(), tooltips[type][0]);
                EXPECT_EQ (editor.getYTooltip(), tooltips[type][1]);
            }
            if (on && type == 6)
            {
                auto ui = rig.editor->getUiModel();
                rig.window.move (*editor.xSlider.slider, ControlsRig::centreOf (*editor.xSlider.slider));
                EXPECT_EQ (ui["Tooltip"].toString(), "Transform 2 Amount");
                // Hovering Mix and flushing clears the state the X knob's hover left before the Y
                // knob is hovered.
                ui.setProperty ("HoveredParameter", "Mix", nullptr);
                flushMessages();
                rig.window.move (*editor.ySlider.slider, ControlsRig::centreOf (*editor.ySlider.slider));
                EXPECT_EQ (ui["Tooltip"].toString(), "Transform 2 Pre Rotation");
                rig.window.leave();
            }
        }

    // Types 8 and -1 are out of range: the call returns false and leaves both strings as they
    // were.
    juce::String x = "kept", y = "kept";
    EXPECT_FALSE (qvl::transformKnobTooltips (1, 8, x, y));
    EXPECT_FALSE (qvl::transformKnobTooltips (1, -1, x, y));
    EXPECT_EQ (x + y, "keptkept");
}
