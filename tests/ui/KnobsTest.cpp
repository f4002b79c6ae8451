/*
 * Tests the editor's rotary knobs. It covers the angle range, drag, wheel and middle-click
 * gestures, right-click menu size and side, clipboard copy and paste, removing modulations, hover
 * emphasis of modulation sources, pixel geometry and screenshots. menuContent finds a knob's open
 * popup through the editor's content for the popup id, and pickMenuItem clicks one menu button and
 * waits until the popup is gone. Each test builds its own ControlsRig, and GestureSpy or
 * ParameterSpy count the begin and end brackets around changes.
 */
#include "ControlsTestSupport.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/MacroSlider.h"
#include "ui/controls/ModulationSlider.h"
#include "ui/controls/ModulationTags.h"
#include "ui/controls/TerminalSlider.h"
#include "ui/editor/ThemeColours.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
// Ctrl as a ModifierKeys value, for setKeyboardModifiers and the test cases.
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

// Returns null while the knob's popup is closed; otherwise the editor's component for that popup
// id.
juce::Component* menuContent (ControlsRig& rig, qvl::Slider& knob)
{
    auto& popup = knob.getClickMenu().getPopup();
    return popup.exists() ? rig.editor->getContent (popup.id) : nullptr;
}

void pickMenuItem (ControlsRig& rig, qvl::Slider& knob, int index)
{
    auto* menu = dynamic_cast<qvl::DropDownButton::Menu*> (menuContent (rig, knob));
    ASSERT_NE (menu, nullptr);
    // The tests use index 0 to reset, 1 to copy, 2 to paste and 3 to remove modulations.
    auto& option = *menu->getButtons()[(size_t) index];
    rig.window.click (option, option.getLocalBounds().getCentre().toFloat());
    // Waiting for the popup to close keeps the next click from landing on a stale menu.
    pumpUntil ([&] { return menuContent (rig, knob) == nullptr; });
}
} // namespace

TEST (Knobs, RotaryAnglesRunFromLowerLeftThroughTopToLowerRight)
{
    // ±2.5132742 is ±0.8π, i.e. 144° either side of straight up. 0.5 points up, and the input 1.5
    // is clamped to the end of the range.
    EXPECT_FLOAT_EQ (qvl::rotaryAngleRange.convertFrom0to1 (0.0f), -2.5132742f);
    EXPECT_FLOAT_EQ (qvl::rotaryAngleRange.convertFrom0to1 (0.5f), 0.0f);
    EXPECT_FLOAT_EQ (qvl::rotaryAngleRange.convertFrom0to1 (1.0f), 2.5132742f);
    EXPECT_FLOAT_EQ (qvl::rotaryAngleRange.convertFrom0to1 (1.5f), 2.5132742f);
}

TEST (Knobs, MacroDragWheelAndMiddleClickReachTheHostInGestures)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys keys;
        float expected;
    };

    // A 125 px upward drag from 0.25 adds 0.5, so a full range takes 250 px. With ctrl it adds
    // only 0.1, a fine drag five times slower.
    for (const auto& c : { Case { "125 px up", {}, 0.75f }, Case { "125 px up with ctrl", ctrl, 0.35f } })
    {
        ControlsRig rig;
        auto& knob = rig.main().macros[0].slider;
        // The knob's size is pinned so that the pixel distances above give fixed amounts.
        ASSERT_EQ (knob.getBounds().getWidth(), 75);
        ASSERT_EQ (knob.getBounds().getHeight(), 66);
        rig.parameter ("Macro_1").setValueNotifyingHost (0.25f);
        GestureSpy spy (rig.processor);

        rig.window.setKeyboardModifiers (c.keys);
        const auto start = ControlsRig::centreOf (knob);
        rig.window.press (knob, start);
        // Five 25 px steps between one press and one release make a single gesture, with exactly
        // one begin and one end.
        for (int step = 1; step <= 5; ++step)
            rig.window.drag (knob, start - juce::Point<float> (0.0f, 25.0f * (float) step));
        rig.window.release (knob, start - juce::Point<float> (0.0f, 125.0f));

        EXPECT_NEAR (rig.parameter ("Macro_1").getValue(), c.expected, 1.0e-5f) << c.what;
        EXPECT_EQ (spy.count (Kind::begin, "Macro_1"), 1) << c.what;
        EXPECT_EQ (spy.count (Kind::end, "Macro_1"), 1) << c.what;
        EXPECT_TRUE (spy.bracketsBalanced()) << c.what;
    }

    ControlsRig rig;
    auto& mix = rig.main().mix.slider;
    auto& value = rig.parameter ("Mix");
    value.setValueNotifyingHost (0.5f);
    GestureSpy spy (rig.processor);

    // A wheel delta of 0.5 adds 0.05, and with ctrl −0.5 takes away only 0.01, again one fifth of
    // the step. Each wheel move opens its own gesture, hence 2 begins.
    rig.window.wheel (mix, ControlsRig::centreOf (mix), 0.5f);
    EXPECT_NEAR (value.getValue(), 0.55f, 1.0e-5f);
    rig.window.setKeyboardModifiers (ctrl);
    rig.window.wheel (mix, ControlsRig::centreOf (mix), -0.5f);
    EXPECT_NEAR (value.getValue(), 0.54f, 1.0e-5f);
    rig.window.setKeyboardModifiers ({});
    EXPECT_EQ (spy.count (Kind::begin, "Mix"), 2);

    // A middle click resets to the default in a third gesture.
    rig.window.click (mix, ControlsRig::centreOf (mix), juce::ModifierKeys::middleButtonModifier);
    EXPECT_FLOAT_EQ (value.getValue(), value.getDefaultValue());
    EXPECT_EQ (spy.count (Kind::begin, "Mix"), 3);
    EXPECT_TRUE (spy.bracketsBalanced());

    // The wheel and the middle click act on a disabled knob too; a drag does not.
    value.setValueNotifyingHost (0.5f);
    // Disables the whole main panel, not just the knob.
    rig.main().setEnabled (false);
    rig.window.wheel (mix, ControlsRig::centreOf (mix), 0.5f);
    EXPECT_NEAR (value.getValue(), 0.55f, 1.0e-5f);
    const auto before = value.getValue();
    rig.window.press (mix, ControlsRig::centreOf (mix));
    rig.window.drag (mix, ControlsRig::centreOf (mix) - juce::Point<float> (0.0f, 50.0f));
    rig.window.release (mix, ControlsRig::centreOf (mix) - juce::Point<float> (0.0f, 50.0f));
    EXPECT_EQ (value.getValue(), before);
    rig.main().setEnabled (true);
}

TEST (Knobs, MenuItemsSizeAndSide)
{
    ControlsRig rig;
    auto lfoRate = std::make_unique<qvl::TerminalSlider> (*rig.editor, "Frequency_Lfo3");
    auto cutoff = std::make_unique<qvl::OtherDspSlider> (*rig.editor, "FilterCutoff1_Effect");
    auto amount = std::make_unique<qvl::ModulationSlider> (*rig.editor, "Scale_Lfo2_Lfo5");
    rig.place (lfoRate, { 300, 250, 60, 60 });
    rig.place (cutoff, { 450, 400, 60, 60 });
    rig.place (amount, { 600, 250, 40, 40 });

    struct Case
    {
        qvl::Slider* knob;
        int items;
        bool above;
    };

    // Every case opens a menu of 3 or 4 items. Only the cutoff knob, placed lower at y = 400,
    // expects its menu above itself.
    for (const auto& c : { Case { &rig.main().mix.slider, 3, false }, Case { &rig.main().macros[1].slider, 3, false },
                           Case { lfoRate.get(), 4, false }, Case { cutoff.get(), 4, true }, Case { amount.get(), 3, false } })
    {
        auto& knob = *c.knob;
        const auto what = knob.getParameter()->getName (100);
        // A left click opens no menu.
        rig.window.click (knob, ControlsRig::centreOf (knob), juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (menuContent (rig, knob), nullptr) << what;

        rig.window.click (knob, ControlsRig::centreOf (knob), juce::ModifierKeys::rightButtonModifier);
        auto* menu = menuContent (rig, knob);
        ASSERT_NE (menu, nullptr) << what;
        EXPECT_EQ (knob.getClickMenu().getItems().getNumChildren(), c.items) << what;
        EXPECT_EQ (menu->getWidth(), 200) << what;
        // The height is 41 px per item plus 6: 3 items give 129 and 4 give 170.
        EXPECT_EQ (menu->getHeight(), c.items == 3 ? 129 : 170) << what;

        // Converts the knob to editor coordinates; the menu's edge must touch the knob's top or
        // bottom edge exactly.
        const auto knobArea = rig.editor->getLocalArea (&knob, knob.getLocalBounds());
        if (c.above)
            EXPECT_EQ (menu->getBottom(), knobArea.getY()) << what;
        else
            EXPECT_EQ (menu->getY(), knobArea.getBottom()) << what;

        rig.window.saveScreenshot ("knob-menu-" + juce::String (c.items) + (c.above ? "-above" : "-below"));
        // A click on an empty spot of the main panel closes the menu.
        rig.window.click (rig.main(), { 990.0f, 640.0f });
        EXPECT_TRUE (pumpUntil ([&] { return menuContent (rig, knob) == nullptr; })) << what;
    }
}

TEST (Knobs, CopyAndPasteMoveAKnobPositionThroughTheClipboard)
{
    ControlsRig rig;
    auto& from = rig.main().macros[0].slider;
    auto& to = rig.main().macros[2].slider;
    rig.parameter ("Macro_1").setValueNotifyingHost (0.25f);
    rig.parameter ("Macro_3").setValueNotifyingHost (0.9f);
    GestureSpy spy (rig.processor);

    rig.window.click (from, ControlsRig::centreOf (from), juce::ModifierKeys::rightButtonModifier);
    pickMenuItem (rig, from, 1);
    // Copy writes the parameter's value as text and touches no parameter.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "0.25");
    EXPECT_TRUE (spy.events.empty()) << "copying opens no gesture";

    rig.window.click (to, ControlsRig::centreOf (to), juce::ModifierKeys::rightButtonModifier);
    // Paste sets 0.25 inside one gesture.
    pickMenuItem (rig, to, 2);
    EXPECT_FLOAT_EQ (rig.parameter ("Macro_3").getValue(), 0.25f);
    EXPECT_EQ (spy.count (Kind::begin, "Macro_3"), 1);
    EXPECT_EQ (spy.count (Kind::end, "Macro_3"), 1);

    // Reset from the menu.
    rig.window.click (to, ControlsRig::centreOf (to), juce::ModifierKeys::rightButtonModifier);
    pickMenuItem (rig, to, 0);
    EXPECT_FLOAT_EQ (rig.parameter ("Macro_3").getValue(), rig.parameter ("Macro_3").getDefaultValue());

    struct Case
    {
        const char* text;
        float expected; // negative: nothing changes and no gesture opens
    };

    // A leading number is read and trailing text ignored. Text with no number gives 0, and
    // out-of-range values clamp to 0..1. nan and infinities leave the value alone, which the
    // negative expected value marks.
    for (const auto& c : { Case { "0.25abc", 0.25f }, Case { "letters", 0.0f }, Case { "", 0.0f }, Case { "2.5", 1.0f },
                           Case { "-3", 0.0f }, Case { "nan", -1.0f }, Case { "1e999", -1.0f }, Case { "-1e999", -1.0f } })
    {
        // Resetting to 0.6 before each case makes an unchanged value distinguishable from a pasted
        // one.
        rig.parameter ("Macro_3").setValueNotifyingHost (0.6f);
        spy.clear();
        juce::SystemClipboard::copyTextToClipboard (c.text);
        to.performMenuAction (qvl::Slider::paste);

        if (c.expected < 0.0f)
        {
            EXPECT_FLOAT_EQ (rig.parameter ("Macro_3").getValue(), 0.6f) << c.text;
            EXPECT_TRUE (spy.events.empty()) << c.text;
        }
        else
        {
            EXPECT_FLOAT_EQ (rig.parameter ("Macro_3").getValue(), c.expected) << c.text;
            EXPECT_EQ (spy.count (Kind::begin, "Macro_3"), 1) << c.text;
        }
    }
}

TEST (Knobs, RemoveModulationsResetsEveryAmountInAGestureOfItsOwn)
{
    ControlsRig rig;

    struct Case
    {
        const char* target;
        bool effect;
        int gestures;
    };

    // The amount ids are the target name, "_" and a modulator name. The first 10 mono names are
    // used for the LFO target and the first 6 poly names for the effect target.
    for (const auto& c : { Case { "Frequency_Lfo1", false, 10 }, Case { "DelayTime0_Effect", true, 6 } })
    {
        std::unique_ptr<qvl::TerminalSlider> knob;
        if (c.effect)
            knob = std::make_unique<qvl::OtherDspSlider> (*rig.editor, c.target);
        else
            knob = std::make_unique<qvl::TerminalSlider> (*rig.editor, c.target);
        rig.place (knob, { 400, 300, 60, 60 });

        std::vector<exl::Parameter*> amounts;
        const auto* names = c.effect ? qvl::polyModulatorNames : qvl::monoModulatorNames;
        for (int i = 0; i < c.gestures; ++i)
        {
            auto* amount = rig.editor->getParameter (juce::Identifier (juce::String (c.target) + "_" + names[i].name));
            ASSERT_NE (amount, nullptr) << c.target << " " << names[i].name;
            // Setting 0.8 moves each amount away from 0.5, so the reset is visible.
            amount->setValueNotifyingHost (0.8f);
            amounts.push_back (amount);
        }

        // ParameterSpy counts one begin and one end per amount; the host spy must see none,
        // because the amounts do not reach the host.
        ParameterSpy spy (amounts);
        GestureSpy hostSpy (rig.processor);
        rig.window.click (*knob, ControlsRig::centreOf (*knob), juce::ModifierKeys::rightButtonModifier);
        pickMenuItem (rig, *knob, 3);

        EXPECT_EQ (spy.begins, c.gestures) << c.target;
        EXPECT_EQ (spy.ends, c.gestures) << c.target;
        for (auto* amount : amounts)
            EXPECT_FLOAT_EQ (amount->getValue(), 0.5f) << c.target;
        EXPECT_EQ (hostSpy.count (Kind::begin), 0) << "the amounts are private";

        // Takes the knob out of the panel and drops the rig's last extra entry before the next
        // case places another knob in the same box.
        rig.main().removeChildComponent (knob.get());
        rig.extras.pop_back();
    }
}

TEST (Knobs, HoveringATargetShowsItsSourcesAndTheMacroLightsUp)
{
    ControlsRig rig;
    // Only Macro2 has a nonzero amount on Frequency_Lfo1.
    rig.setAndRefresh ("Frequency_Lfo1_Macro2", 0.7f);
    auto target = std::make_unique<qvl::TerminalSlider> (*rig.editor, "Frequency_Lfo1");
    rig.place (target, { 400, 300, 60, 60 });
    auto& macro2 = rig.main().macros[1].slider;
    // The modulations tree holds one boolean property per source name, set while a related knob is
    // hovered.
    auto tree = rig.modulations();

    rig.window.move (*target, ControlsRig::centreOf (*target));
    // Hovering a target marks every source that modulates it; here that is only Macro2.
    EXPECT_TRUE ((bool) tree.getProperty ("Macro2"));
    for (const auto* other : { "Macro1", "Macro3", "Lfo1", "Lfo2" })
        EXPECT_FALSE (tree.hasProperty (other) && (bool) tree.getProperty (other)) << other;
    EXPECT_TRUE (macro2.getEmphasisArea().emphasised);
    rig.window.saveScreenshot ("knobs-target-hovered");

    // Moving to an empty spot clears the marks and the emphasis.
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    EXPECT_FALSE ((bool) tree.getProperty ("Macro2"));
    EXPECT_FALSE (macro2.getEmphasisArea().emphasised);

    // A source's own knob.
    auto& macro3 = rig.main().macros[2].slider;
    rig.window.move (macro3, ControlsRig::centreOf (macro3));
    EXPECT_TRUE ((bool) tree.getProperty ("Macro3"));
    EXPECT_TRUE (macro3.getEmphasisArea().emphasised);
    // The emphasis area records which modulator it stands for under the overlay property.
    EXPECT_EQ (macro3.getEmphasisArea().getProperties()[juce::Identifier (qvl::modulationsOverlayModulator)].toString(), "Macro3");
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    EXPECT_FALSE ((bool) tree.getProperty ("Macro3"));
    EXPECT_FALSE (macro3.getEmphasisArea().emphasised);

    // The global mix is no source: hovering it sets nothing and it never lights up.
    auto& mix = rig.main().mix.slider;
    // A deep copy, so that any change made by the hover shows up in the comparison.
    const auto before = tree.createCopy();
    rig.window.move (mix, ControlsRig::centreOf (mix));
    EXPECT_TRUE (tree.isEquivalentTo (before));
    EXPECT_FALSE (mix.hasSource());
    // Even with Macro1 marked directly, the mix's emphasis stays off and its properties stay
    // empty.
    tree.setProperty ("Macro1", true, nullptr);
    EXPECT_FALSE (mix.getEmphasisArea().emphasised);
    EXPECT_TRUE (mix.getEmphasisArea().getProperties().isEmpty());
}

TEST (Knobs, DrawingGeometry)
{
    ControlsRig rig;
    rig.setAndRefresh ("Frequency_Lfo1", 0.5f);
    rig.setAndRefresh ("Scale_Lfo2_Lfo5", 0.75f);
    auto target = std::make_unique<qvl::TerminalSlider> (*rig.editor, "Frequency_Lfo1");
    auto amount = std::make_unique<qvl::ModulationSlider> (*rig.editor, "Scale_Lfo2_Lfo5");
    rig.place (target, { 400, 300, 60, 40 });
    rig.place (amount, { 500, 300, 42, 42 });
    waitForRefresh();

    // Each knob alone: what it leaves unpainted stays transparent.
    const auto at = [&] (juce::Component& c, int x, int y)
    {
        return juce::Colour (pixelAt (c.createComponentSnapshot (c.getLocalBounds()), x, y));
    };
    const auto background = [&] (juce::Component& c, int x, int y) { return at (c, x, y).getAlpha() == 0; };

    // The circle spans x 12..48 (diameter 36, centred at x = 30); the pointer points straight up.
    EXPECT_FALSE (background (*target, 12, 20));
    EXPECT_FALSE (background (*target, 47, 20));
    EXPECT_TRUE (background (*target, 9, 20));
    EXPECT_TRUE (background (*target, 51, 20));
    EXPECT_FALSE (background (*target, 30, 5));

    // The amount at 0.75: the quarter from the top to three o'clock is filled.
    const auto normal = qvl::findComponentColour (*amount, qvl::ThemeColourId::Normal);
    const auto disc = qvl::findComponentColour (*amount, qvl::ThemeColourId::Background);
    EXPECT_EQ (at (*amount, 28, 14), normal);
    EXPECT_EQ (at (*amount, 14, 14), disc);
    EXPECT_EQ (at (*amount, 28, 28), disc);
    EXPECT_EQ (at (*amount, 14, 28), disc);
}

TEST (Knobs, Screenshots)
{
    ControlsRig rig;
    rig.setAndRefresh ("Macro_1", 0.0f);
    rig.setAndRefresh ("Macro_2", 0.3f);
    rig.setAndRefresh ("Macro_3", 0.7f);
    rig.setAndRefresh ("Macro_4", 1.0f);
    rig.setAndRefresh ("FilterCutoff0_Effect", 0.2f);
    rig.setAndRefresh ("DelayTime0_Effect", 0.8f);
    rig.setAndRefresh ("Frequency_Lfo1_Macro1", 0.2f);
    rig.setAndRefresh ("Frequency_Lfo1_Macro2", 0.9f);

    std::vector<std::unique_ptr<qvl::Slider>> knobs;
    knobs.push_back (std::make_unique<qvl::OtherDspSlider> (*rig.editor, "FilterCutoff0_Effect"));
    knobs.push_back (std::make_unique<qvl::OtherDspSlider> (*rig.editor, "DelayTime0_Effect"));
    knobs.push_back (std::make_unique<qvl::OtherDspSlider> (*rig.editor, "DelayTime0_Effect"));
    knobs.push_back (std::make_unique<qvl::TerminalSlider> (*rig.editor, "Frequency_Lfo1"));
    knobs.push_back (std::make_unique<qvl::ModulationSlider> (*rig.editor, "Frequency_Lfo1_Macro1"));
    knobs.push_back (std::make_unique<qvl::ModulationSlider> (*rig.editor, "Frequency_Lfo1_Macro2"));
    // The delay knob appears twice, at 60 and 100 px, to show how it scales; the two modulation
    // amounts are 30 px.
    const juce::Rectangle<int> boxes[] = { { 200, 300, 60, 60 }, { 280, 300, 60, 60 }, { 360, 300, 100, 100 },
                                           { 480, 300, 60, 60 }, { 560, 300, 30, 30 }, { 600, 300, 30, 30 } };
    for (size_t i = 0; i < knobs.size(); ++i)
        rig.place (knobs[i], boxes[i]);

    // Shows the disabled look on the LFO target and hover emphasis on the third macro in the same
    // picture.
    knobs[3]->setEnabled (false);
    rig.window.move (rig.main().macros[2].slider, { 20.0f, 20.0f });
    waitForRefresh();
    rig.window.saveScreenshot ("knobs");
    rig.window.saveScreenshot ("knobs-200", 2.0f);
}
