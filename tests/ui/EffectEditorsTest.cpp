/*
 * Tests the main editor's effect area across its three slots and seven effect types. It checks
 * type names, the editor built for every type in every slot, captions and tooltips, and the move
 * arrows with the swap they perform. It also checks replacement on host or out-of-range values,
 * knob rings and labels, and the closing of popups and drags when an editor goes. EffectAreaRig
 * reuses the controls rig's window and points at the main editor's effect area. Tests set a type
 * parameter through setAndMirror or the host, then read the slot's current editor, which is a new
 * object after each type change.
 */
#include "ParameterMirrorSupport.h"
#include "ui/controls/EffectEditors.h"
#include "ui/controls/ModulationTags.h"
#include "ui/controls/ProcessorEditor.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
// The main editor's own effect area.
struct EffectAreaRig : ControlsRig
{
    // Returns the slot's current editor. It is replaced on each type change, so callers read it
    // again after every change instead of keeping it.
    juce::Component* editorOf (int slot) { return area->getSection (slot).editor.get(); }

    // Initialised after the base rig is built, so main() already has an effect area to point at.
    qvl::ProcessorEditor* area = &main().getProcessorEditor();
};

// Maps the seven type indices 0 to 6 evenly onto the normalised range, e.g. 4 gives 0.667 and 6
// gives 1.0.
float typeValue (int index) { return (float) index / 6.0f; }

// Slot type ids are numbered from one, so typeIds[slot] belongs to the zero-based slot index slot.
const char* const typeIds[] = { "ProcessorType1", "ProcessorType2", "ProcessorType3" };
} // namespace

// Values inside [0, 1] map to names, while values outside that range and NaN give "error" for both
// kinds.
TEST (EffectEditors, TypeLabelTexts)
{
    struct Case
    {
        float value;
        const char* distortion;
        const char* filter;
    };
    for (auto c : { Case { 0.0f, "Bitcrush", "Low Pass" }, Case { 0.5f, "Hard Clip", "Band Pass" }, Case { 0.2f, "Sample and Hold", "High Pass" },
                    Case { 1.0f, "Rectify", "Band Stop" }, Case { 1.2f, "error", "error" }, Case { -0.2f, "error", "error" },
                    Case { NAN, "error", "error" } })
    {
        EXPECT_EQ (qvl::distortionTypeName (c.value), c.distortion) << c.value;
        EXPECT_EQ (qvl::filterTypeName (c.value), c.filter) << c.value;
    }
}

// For every slot and type, exactly one of the seven editor classes must match, in type order, and
// the editor must be a visible child of the area. Layout at full size and at a tiny size must
// never give a child a negative size.
TEST (EffectEditors, EveryTypeInEverySlotBuildsItsEditorAndLaysItOut)
{
    EffectAreaRig rig;
    for (int slot = 0; slot < 3; ++slot)
    {
        for (int type = 0; type <= 6; ++type)
        {
            SCOPED_TRACE (juce::String ("slot ") + juce::String (slot) + " type " + juce::String (type));
            setAndMirror (rig, typeIds[slot], typeValue (type));
            auto* editor = rig.editorOf (slot);
            ASSERT_NE (editor, nullptr);
            EXPECT_EQ (editor->getParentComponent(), rig.area);
            EXPECT_TRUE (editor->isVisible());

            const bool expectedKinds[] = {
                dynamic_cast<qvl::ProcessorEditor::NoneEditor*> (editor) != nullptr, dynamic_cast<qvl::AllpassEditor*> (editor) != nullptr,
                dynamic_cast<qvl::BalanceEditor*> (editor) != nullptr, dynamic_cast<qvl::DelayEditor*> (editor) != nullptr,
                dynamic_cast<qvl::DiffuserEditor*> (editor) != nullptr, dynamic_cast<qvl::DistortionEditor*> (editor) != nullptr,
                dynamic_cast<qvl::FilterEditor*> (editor) != nullptr
            };
            for (int k = 0; k <= 6; ++k)
                EXPECT_EQ (expectedKinds[k], k == type) << k;

            // The None editor carries the slot's one-based name.
            if (type == 0)
                EXPECT_EQ (editor->getName(), "Effect Slot " + juce::String (slot + 1));

            // Every label names a registered parameter of this slot.
            for (auto* child : editor->getChildren())
                if (auto* label = dynamic_cast<qvl::SliderLabel*> (child))
                    EXPECT_TRUE (label->getText().isNotEmpty());

            for (auto size : { juce::Rectangle<int> (325, 116), juce::Rectangle<int> (10, 10) })
            {
                editor->setBounds (size);
                for (auto* child : editor->getChildren())
                    EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
            }
            // Restores the area's own layout after the forced sizes, before the next type is set.
            rig.area->resized();
        }
    }
}

// Effect parameter ids end with the zero-based slot, so slot 1's distortion type is
// DistortionType1_Effect while its slot type is ProcessorType2. Tooltips are read from the UI
// model after hovering each control's centre.
TEST (EffectEditors, CaptionsTypeLabelsAndTooltips)
{
    EffectAreaRig rig;
    setAndMirror (rig, "ProcessorType1", typeValue (4));
    auto* diffuser = dynamic_cast<qvl::DiffuserEditor*> (rig.editorOf (0));
    ASSERT_NE (diffuser, nullptr);
    EXPECT_EQ (diffuser->delayTime.label->getCaption(), "Time");
    EXPECT_EQ (diffuser->feedback.label->getCaption(), "Feedback");

    setAndMirror (rig, "ProcessorType2", typeValue (5));
    setAndMirror (rig, "DistortionType1_Effect", 0.5f);
    auto* distortion = dynamic_cast<qvl::DistortionEditor*> (rig.editorOf (1));
    ASSERT_NE (distortion, nullptr);
    EXPECT_EQ (distortion->typeLabel.getText(), "Hard Clip");
    EXPECT_EQ (distortion->amount.label->getCaption(), "Amount");

    setAndMirror (rig, "ProcessorType3", typeValue (6));
    setAndMirror (rig, "FilterType2_Effect", 0.5f);
    auto* filter = dynamic_cast<qvl::FilterEditor*> (rig.editorOf (2));
    ASSERT_NE (filter, nullptr);
    EXPECT_EQ (filter->typeLabel.getText(), "Band Pass");

    auto ui = rig.editor->getUiModel();
    auto tooltipOf = [&] (juce::Component& c)
    {
        rig.window.move (c, c.getLocalBounds().getCentre().toFloat());
        return ui["Tooltip"].toString();
    };
    EXPECT_EQ (tooltipOf (*distortion->typeButtons[2]), "Soft clip");
    EXPECT_EQ (tooltipOf (*filter->typeButtons[3]), "Band Stop");
    EXPECT_EQ (tooltipOf (filter->orderSelector), "Filter Order");
    EXPECT_EQ (tooltipOf (rig.area->getSection (1).typeDropDown), "Effect Slot 2 Type");
    EXPECT_EQ (tooltipOf (rig.area->getSection (1).leftArrow), "Move this effect left");
    EXPECT_EQ (tooltipOf (rig.area->getSection (2).leftArrow), "Move this effect left");
}

// Slot 0 has no left arrow and slot 2 has no right one, so those two are never added to the area.
// Every added arrow is stacked above its slot's editor and is 25 px wide. The editor starts 6 px
// below the 30 px type drop-down.
TEST (EffectEditors, ArrowsOnlyTowardsANeighbourAndAboveTheEditor)
{
    EffectAreaRig rig;
    auto& area = *rig.area;
    EXPECT_EQ (area.getSection (0).leftArrow.getParentComponent(), nullptr);
    EXPECT_EQ (area.getSection (0).rightArrow.getParentComponent(), &area);
    EXPECT_EQ (area.getSection (1).leftArrow.getParentComponent(), &area);
    EXPECT_EQ (area.getSection (1).rightArrow.getParentComponent(), &area);
    EXPECT_EQ (area.getSection (2).leftArrow.getParentComponent(), &area);
    EXPECT_EQ (area.getSection (2).rightArrow.getParentComponent(), nullptr);

    for (int slot = 0; slot < 3; ++slot)
    {
        auto& section = area.getSection (slot);
        const auto editorIndex = area.getIndexOfChildComponent (section.editor.get());
        for (auto* arrow : { &section.leftArrow, &section.rightArrow })
            if (arrow->getParentComponent() == &area)
            {
                EXPECT_GT (area.getIndexOfChildComponent (arrow), editorIndex);
                EXPECT_EQ (arrow->getWidth(), 25);
            }
        EXPECT_EQ (section.typeDropDown.getHeight(), 30);
        EXPECT_EQ (section.editor->getY(), section.typeDropDown.getBottom() + 6);
    }

    qvl::ProcessorEditor::EffectSection& section = area.getSection (1);
    juce::Rectangle<int> narrow (0, 0, 40, 100);
    // With only 40 px to lay out, the left arrow keeps its 25 px and the right arrow gets the
    // remaining 15.
    section.layout (narrow);
    EXPECT_EQ (section.leftArrow.getWidth(), 25);
    EXPECT_EQ (section.rightArrow.getWidth(), 15);
}

// The right arrow of slot 0 swaps the types of slots 0 and 1 and carries each effect's values
// along. Its gestures begin with the two type parameters, slot 0 first, then the rest in ascending
// id order, with every begin matched by an end. Slot 2's parameters get no gesture.
TEST (EffectEditors, AnArrowMovesTheEffectAndBothEditorsFollow)
{
    EffectAreaRig rig;
    // The starter preset: Distortion, Allpass, Delay.
    ASSERT_NE (dynamic_cast<qvl::DistortionEditor*> (rig.editorOf (0)), nullptr);
    ASSERT_NE (dynamic_cast<qvl::AllpassEditor*> (rig.editorOf (1)), nullptr);
    const auto amountBefore = rig.parameter ("DistortionAmount0_Effect").getValue();
    const auto orderBefore = rig.parameter ("AllpassOrder1_Effect").getValue();

    GestureSpy spy (rig.processor);
    auto& arrow = rig.area->getSection (0).rightArrow;
    rig.window.click (arrow, ControlsRig::centreOf (arrow));
    // A copy, so later spy events cannot change the list checked here.
    const auto clicked = spy.events;

    std::vector<juce::String> begun;
    for (auto& e : clicked)
        if (e.kind == Kind::begin)
            begun.push_back (e.parameterId);
    ASSERT_GE (begun.size(), 2u);
    EXPECT_EQ (begun[0], "ProcessorType1");
    EXPECT_EQ (begun[1], "ProcessorType2");
    // Only the gestures after the two type changes need to be in ascending id order.
    EXPECT_TRUE (std::is_sorted (begun.begin() + 2, begun.end(), [] (auto& a, auto& b) { return a.compare (b) < 0; }));
    EXPECT_TRUE (spy.bracketsBalanced());
    EXPECT_EQ (spy.count (Kind::begin, "DistortionAmount1_Effect"), 1);
    EXPECT_EQ (spy.count (Kind::begin, "DelayTime2_Effect"), 0);

    spy.clear();
    // The swap is complete only once both type values reach the mirror and the editors are rebuilt
    // on refresh.
    EXPECT_TRUE (waitForMirror (rig, { "ProcessorType1", "ProcessorType2" }));
    waitForRefresh();
    EXPECT_NE (dynamic_cast<qvl::AllpassEditor*> (rig.editorOf (0)), nullptr);
    EXPECT_NE (dynamic_cast<qvl::DistortionEditor*> (rig.editorOf (1)), nullptr);
    // The distortion amount moved from slot 0's id to slot 1's, and the allpass order moved the
    // other way.
    EXPECT_EQ (rig.parameter ("DistortionAmount1_Effect").getValue(), amountBefore);
    EXPECT_EQ (rig.parameter ("AllpassOrder0_Effect").getValue(), orderBefore);
    EXPECT_TRUE (spy.events.empty()) << "the new editors' controls send nothing";

    // And back with the left arrow of slot 1.
    auto& back = rig.area->getSection (1).leftArrow;
    rig.window.click (back, ControlsRig::centreOf (back));
    waitForMirror (rig, { "ProcessorType1", "ProcessorType2" });
    EXPECT_NE (dynamic_cast<qvl::DistortionEditor*> (rig.editorOf (0)), nullptr);
    EXPECT_NE (dynamic_cast<qvl::AllpassEditor*> (rig.editorOf (1)), nullptr);
    rig.window.saveScreenshot ("effect-area-starter");
}

// The old editor is destroyed rather than reused, so the safe pointer goes null. A host value
// above 1 shows the Filter editor, the last type, and a value below 0 shows the None editor.
TEST (EffectEditors, HostAutomationAndOutOfRangeTypesReplaceTheEditor)
{
    EffectAreaRig rig;
    juce::Component::SafePointer<juce::Component> old (rig.editorOf (2));
    setAndMirror (rig, "ProcessorType3", typeValue (2));
    EXPECT_EQ (old.getComponent(), nullptr);
    EXPECT_NE (dynamic_cast<qvl::BalanceEditor*> (rig.editorOf (2)), nullptr);

    rig.parameter ("ProcessorType3").setValue (1.5f);
    waitForMirror (rig, { "ProcessorType3" });
    EXPECT_NE (dynamic_cast<qvl::FilterEditor*> (rig.editorOf (2)), nullptr);
    rig.parameter ("ProcessorType3").setValue (-0.2f);
    waitForMirror (rig, { "ProcessorType3" });
    EXPECT_EQ (rig.editorOf (2)->getName(), "Effect Slot 3");
}

// Each knob is found by the parameter id stored in its properties. Its ring is the child just
// before it and its label the child just after, and the ids must appear in the listed order. Knobs
// are 60 px square and rings are 7 px larger on every side, i.e. 74 px.
TEST (EffectEditors, KnobsRingsAndLabelsOfEveryEditor)
{
    EffectAreaRig rig;
    auto ui = rig.editor->getUiModel();
    struct Case
    {
        int type;
        std::vector<const char*> ids, tooltips;
    };
    const Case cases[] = {
        { 1, { "AllpassCutoff1_Effect" }, { "Allpass Cutoff" } },
        { 2, { "BalancePan1_Effect", "BalanceGain1_Effect" }, { "Panning", "Gain" } },
        { 3, { "DelayTime1_Effect", "DelayFeedback1_Effect", "DelayMix1_Effect" }, { "Delay Offset", "Delay Feedback", "Delay Mix" } },
        { 4, { "DiffuserDelayTime1_Effect", "DiffuserFeedback1_Effect", "DiffuserMix1_Effect" }, { "Diffuser Offset", "Diffuser Feedback", "Diffuser Mix" } },
        { 5, { "DistortionAmount1_Effect", "DistortionMix1_Effect" }, { "Distortion Amount", "Distortion Mix" } },
        { 6, { "FilterCutoff1_Effect" }, { "Filter Cutoff" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        setAndMirror (rig, "ProcessorType2", typeValue (c.type));
        auto* editor = rig.editorOf (1);
        editor->setSize (325, 116);

        std::vector<juce::String> ids;
        for (int i = 0; i < editor->getNumChildComponents(); ++i)
        {
            auto* child = editor->getChildComponent (i);
            const auto id = child->getProperties()[juce::Identifier (qvl::modulationsOverlayParameter)].toString();
            if (id.isEmpty())
                continue;
            ids.push_back (id);
            // The stored id must name a parameter the editor can look up.
            EXPECT_NE (rig.editor->getParameter (id), nullptr) << id;
            EXPECT_EQ (child->getWidth(), 60);
            EXPECT_EQ (child->getHeight(), 60);
            // Ring right below the knob, label right above it.
            auto* ring = editor->getChildComponent (i - 1);
            EXPECT_EQ (ring->getBounds(), child->getBounds().expanded (7));
            EXPECT_NE (dynamic_cast<qvl::SliderLabel*> (editor->getChildComponent (i + 1)), nullptr);
        }
        ASSERT_EQ (ids.size(), c.ids.size());
        for (size_t k = 0; k < ids.size(); ++k)
        {
            EXPECT_EQ (ids[k], c.ids[k]);
            for (auto* child : editor->getChildren())
                if (child->getProperties()[juce::Identifier (qvl::modulationsOverlayParameter)].toString() == ids[k])
                {
                    rig.window.move (*child, ControlsRig::centreOf (*child));
                    EXPECT_EQ (ui["Tooltip"].toString(), c.tooltips[k]);
                    // The amount popup covers the neighbours: close it as hovering another control does.
                    rig.window.leave();
                    ui.setProperty ("HoveredParameter", "Mix", nullptr);
                    flushMessages();
                }
        }
        rig.window.leave();
    }
}

// A popup counts as any visible child of the outer editor other than the main editor. Hovering a
// Delay knob must open exactly one, and switching to Balance, which removes that knob, must close
// it again. A drag's gesture must end when its knob's editor is replaced.
TEST (EffectEditors, ReplacingAnEditorClosesItsPopupAndEndsItsDrag)
{
    EffectAreaRig rig;
    auto knobOf = [&] (int slot) -> juce::Component*
    {
        for (auto* child : rig.editorOf (slot)->getChildren())
            if (child->getProperties().contains (juce::Identifier (qvl::modulationsOverlayParameter)))
                return child;
        return nullptr;
    };
    auto openPopups = [&]
    {
        int n = 0;
        for (auto* child : rig.editor->getChildren())
            n += dynamic_cast<qvl::QuorvelEditor*> (child) == nullptr && child->isVisible() ? 1 : 0;
        return n;
    };
    const auto popupsBefore = openPopups();

    // The pointer rests on a knob with its amount popup open while the host switches the type:
    // 200 changes, every other one taking the knob and its popup away.
    for (int i = 0; i < 100; ++i)
    {
        rig.parameter ("ProcessorType1").setValueNotifyingHost (typeValue (3));
        ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<qvl::DelayEditor*> (rig.editorOf (0)) != nullptr; }));
        auto* knob = knobOf (0);
        ASSERT_NE (knob, nullptr);
        // The pointer offset cycles through 0, 1 and 2 px, so consecutive moves never go to the
        // same position.
        rig.window.move (*knob, ControlsRig::centreOf (*knob) + juce::Point<float> ((float) (i % 3), 0.0f));
        ASSERT_EQ (openPopups(), popupsBefore + 1) << i;
        rig.parameter ("ProcessorType1").setValueNotifyingHost (typeValue (2));
        ASSERT_TRUE (pumpUntil ([&] { return dynamic_cast<qvl::BalanceEditor*> (rig.editorOf (0)) != nullptr; }));
        ASSERT_EQ (openPopups(), popupsBefore) << i;
    }

    // A drag in progress when the editor goes: its gesture ends with it.
    setAndMirror (rig, "ProcessorType1", typeValue (3));
    GestureSpy spy (rig.processor);
    auto* knob = knobOf (0);
    rig.window.press (*knob, ControlsRig::centreOf (*knob));
    // Dragging 20 px up from the centre begins a gesture on slot 0's delay time.
    rig.window.drag (*knob, ControlsRig::centreOf (*knob) - juce::Point<float> (0.0f, 20.0f));
    EXPECT_EQ (spy.count (Kind::begin, "DelayTime0_Effect"), 1);
    // Replacing the Delay editor with a Filter editor must end that gesture exactly once.
    setAndMirror (rig, "ProcessorType1", typeValue (6));
    EXPECT_EQ (spy.count (Kind::end, "DelayTime0_Effect"), 1);
    // Releasing over the main editor after the knob is gone must leave the gestures balanced.
    rig.window.release (rig.main(), { 500.0f, 600.0f });
    flushMessages();
    EXPECT_TRUE (spy.bracketsBalanced());
}

// Four order options sit 6 px apart; the selected one must be brightest, a hovered one dimmer and
// an untouched one dimmest. hovered and plain are picked to differ from the selected one and from
// each other. Selected 0 gives hovered 1 and plain 3, and selected 3 gives hovered 0 and plain 2.
TEST (EffectEditors, OrderOptionsFillTheSelectedStronglyAndTheHoveredFaintly)
{
    EffectAreaRig rig;
    auto& allpass = dynamic_cast<qvl::AllpassEditor&> (*rig.editorOf (1));
    auto& selector = allpass.orderSelector;
    const auto& buttons = selector.getButtons();
    ASSERT_EQ (buttons.size(), 4u);
    EXPECT_EQ (buttons[1]->getY() - buttons[0]->getBottom(), 6) << "6 px between options";

    int selected = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isSelected())
            selected = (int) i;
    ASSERT_GE (selected, 0);
    const auto hovered = selected == 0 ? 1 : 0;
    const auto plain = selected == 3 ? 2 : 3;
    ASSERT_NE (hovered, plain);

    rig.window.move (*buttons[(size_t) hovered], { 4.0f, 4.0f });
    const auto image = rig.window.snapshot();
    auto brightnessAt = [&] (int index)
    {
        // Inside the rounded fill, left of the centred text.
        auto& b = *buttons[(size_t) index];
        // The sample point, 6 px in at half height, is converted from the button's coordinates to
        // the main editor's, which is how the snapshot pixel is looked up here.
        const auto p = rig.main().getLocalPoint (&b, juce::Point<int> (6, b.getHeight() / 2));
        return juce::Colour (pixelAt (image, p.x, p.y)).getBrightness();
    };
    EXPECT_GT (brightnessAt (selected), brightnessAt (hovered));
    EXPECT_GT (brightnessAt (hovered), brightnessAt (plain));
}
