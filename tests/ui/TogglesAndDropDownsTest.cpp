#include "ControlsTestSupport.h"
#include "ui/controls/DropDownButton.h"
#include "ui/controls/ToggleButton.h"
#include "ui/editor/ThemeColours.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

TEST (ToggleButton, CircleClicksAndHostChanges)
{
    ControlsRig rig;
    const juce::String id ("Enable_Lfo1");
    rig.setAndRefresh (id, 0.0f);
    auto toggle = std::make_unique<qvl::ToggleButton> (*rig.editor, id);
    rig.place (toggle, { 300, 300, 30, 25 });
    EXPECT_EQ (toggle->getCircle(), juce::Rectangle<float> (10, 7, 10, 10));

    const auto centreAlpha = [&] { return juce::Colour (pixelAt (toggle->createComponentSnapshot (toggle->getLocalBounds()), 15, 12)).getAlpha(); };
    EXPECT_EQ (centreAlpha(), 0);

    GestureSpy spy (rig.processor);
    struct Case
    {
        float from;
        float expected;
    };
    for (const auto& c : { Case { 0.5f, 1.0f }, Case { 0.51f, 0.0f }, Case { 0.0f, 1.0f }, Case { 1.0f, 0.0f } })
    {
        rig.parameter (id).setValueNotifyingHost (c.from);
        spy.clear();
        rig.window.click (*toggle, { 15.0f, 12.0f });
        EXPECT_FLOAT_EQ (rig.parameter (id).getValue(), c.expected) << c.from;
        EXPECT_EQ (spy.count (Kind::begin, id), 1);
    }

    // Other buttons do nothing; the host's change shows within one refresh.
    spy.clear();
    rig.window.click (*toggle, { 15.0f, 12.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (spy.events.empty());
    rig.setAndRefresh (id, 1.0f);
    EXPECT_EQ (centreAlpha(), 0xFF);
}

TEST (BypassBytton, TogglesAndBlinksEvery500MillisecondsWhileBypassed)
{
    ControlsRig rig;
    auto& bypass = rig.main().bypassButton;
    auto& parameter = rig.parameter ("Bypass");
    EXPECT_FALSE (bypass.isBlinking());
    EXPECT_FALSE (bypass.isBlinkOn());

    GestureSpy spy (rig.processor);
    rig.window.click (bypass, ControlsRig::centreOf (bypass));
    EXPECT_EQ (parameter.getValue(), 1.0f);
    EXPECT_EQ (spy.count (Kind::begin, "Bypass"), 1);

    // The blink starts with the editor's next refresh. Each moment is bracketed by the last poll
    // that had not yet seen it and the first that did, so a late poll never shortens a measured
    // interval.
    auto lastBefore = juce::Time::getMillisecondCounter();
    const auto pollUntil = [&lastBefore] (const std::function<bool()>& condition)
    {
        const auto start = juce::Time::getMillisecondCounter();
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() - start > (juce::uint32) generousTimeoutMs)
                return false;
            lastBefore = juce::Time::getMillisecondCounter();
            pump (2); // one turn of the loop between two looks
        }
        return true;
    };
    ASSERT_TRUE (pollUntil ([&] { return bypass.isBlinking(); }));
    const auto startedAfter = lastBefore;
    EXPECT_TRUE (bypass.isBlinkOn());

    // Shown first, hidden after 500 ms, shown again 500 ms later. A 520 ms timer started now
    // fires after each blink, however late a loaded machine runs both (JUCE calls due timers in
    // the order of their countdowns, and this one's stays the longer): at its first tick the box
    // must be hidden, at its second shown again, so a slower blink fails too.
    struct Reference : juce::Timer
    {
        explicit Reference (qvl::BypassBytton& b) : button (b) {}
        void timerCallback() override
        {
            seen.push_back (button.isBlinkOn());
            if (seen.size() == 2)
                stopTimer();
        }
        qvl::BypassBytton& button;
        std::vector<bool> seen;
    } reference (bypass);
    reference.startTimer (520);

    ASSERT_TRUE (pollUntil ([&] { return ! bypass.isBlinkOn(); }));
    const auto hiddenBy = juce::Time::getMillisecondCounter(), hiddenAfter = lastBefore;
    // The timer never fires early: at least 500 ms of the 450 asked for here lie between the
    // start and the hide, however late either poll came.
    EXPECT_GE (hiddenBy - startedAfter, 450u);
    ASSERT_TRUE (pollUntil ([&] { return bypass.isBlinkOn(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - hiddenAfter, 450u);
    ASSERT_TRUE (pumpUntil ([&] { return reference.seen.size() == 2; }));
    EXPECT_EQ (reference.seen, (std::vector<bool> { false, true }));
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    rig.window.saveScreenshot ("bypass-on");

    // Off from the host: the blink stops at once with the box hidden.
    rig.setAndRefresh ("Bypass", 0.0f);
    EXPECT_FALSE (bypass.isBlinking());
    EXPECT_FALSE (bypass.isBlinkOn());
    rig.window.move (bypass, ControlsRig::centreOf (bypass));
    rig.window.saveScreenshot ("bypass-off-hovered");

    // A new editor opened while bypassed starts blinking with the box shown. Its first mirror
    // pass runs as it opens, so it blinks before any turn of the message loop (which, late
    // enough, could already have hidden the box).
    QuorvelAudioProcessor bypassedProcessor;
    for (auto* p : bypassedProcessor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withId != nullptr && withId->getParameterID() == "Bypass")
            withId->setValueNotifyingHost (1.0f);
    const auto second = openEditor (bypassedProcessor);
    EXPECT_TRUE (second->getMainEditor()->bypassButton.isBlinking());
    EXPECT_TRUE (second->getMainEditor()->bypassButton.isBlinkOn());
}

namespace
{
qvl::DropDownButton::Menu* openMenu (ControlsRig& rig, qvl::DropDownButton& button)
{
    auto& client = button.getPopupClient();
    return client.exists() ? dynamic_cast<qvl::DropDownButton::Menu*> (rig.editor->getContent (client.id)) : nullptr;
}
} // namespace

TEST (DropDownButton, OpensBelowPicksClosesAndFollowsTheHost)
{
    ControlsRig rig;
    const juce::String id ("DistortionType0_Effect");
    rig.setAndRefresh (id, 0.0f);
    auto narrow = std::make_unique<qvl::DropDownButton> (*rig.editor, id);
    auto wide = std::make_unique<qvl::EffectSlotDropDownButton> (*rig.editor, "ProcessorType1");
    rig.place (narrow, { 300, 100, 120, 30 });
    rig.place (wide, { 300, 420, 260, 30 });

    EXPECT_EQ (narrow->getText(), rig.parameter (id).getText (0.0f, 1000));

    // Right clicks open nothing.
    rig.window.click (*narrow, { 60.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (openMenu (rig, *narrow), nullptr);

    rig.window.click (*narrow, { 60.0f, 15.0f });
    auto* menu = openMenu (rig, *narrow);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getWidth(), 200);
    EXPECT_EQ (menu->getHeight(), 252);
    EXPECT_EQ (menu->getY(), 130);
    EXPECT_EQ (menu->getBounds().getCentreX(), narrow->getBounds().getCentreX());
    rig.window.move (rig.main(), { 990.0f, 640.0f });
    rig.window.saveScreenshot ("drop-down-open");

    // While open it looks hovered.
    const auto ink = [] (juce::Component& c)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (juce::Colour (pixelAt (image, x, y)).getAlpha() == 0xFF)
                    return juce::Colour (pixelAt (image, x, y));
        return juce::Colour();
    };
    EXPECT_EQ (ink (*narrow), qvl::findComponentColour (*narrow, qvl::ThemeColourId::MouseOver));

    // The host changes the value while the menu is open: the text follows within one refresh.
    rig.setAndRefresh (id, 0.2f);
    EXPECT_EQ (narrow->getText(), rig.parameter (id).getText (0.2f, 1000));

    // A second click on the button lands on the anchor's cover: the menu closes, none opens.
    rig.window.click (*narrow, { 60.0f, 15.0f });
    EXPECT_TRUE (pumpUntil ([&] { return openMenu (rig, *narrow) == nullptr && ! narrow->getPopupClient().exists(); }));
    flushMessages();
    EXPECT_EQ (openMenu (rig, *narrow), nullptr);

    // A pick sets the parameter in one gesture and closes the menu.
    rig.window.click (*narrow, { 60.0f, 15.0f });
    menu = openMenu (rig, *narrow);
    ASSERT_NE (menu, nullptr);
    GestureSpy spy (rig.processor);
    auto& option = *menu->getButtons()[4];
    rig.window.click (option, ControlsRig::centreOf (option));
    EXPECT_FLOAT_EQ (rig.parameter (id).getValue(), 0.8f);
    EXPECT_EQ (spy.count (Kind::begin, id), 1);
    EXPECT_TRUE (pumpUntil ([&] { return openMenu (rig, *narrow) == nullptr; }));
    waitForRefresh();
    EXPECT_EQ (narrow->getText(), rig.parameter (id).getText (0.8f, 1000));
    EXPECT_EQ (ink (*narrow), qvl::findComponentColour (*narrow, qvl::ThemeColourId::Normal));

    // A wide button gives a menu as wide as itself.
    rig.window.click (*wide, { 130.0f, 15.0f });
    auto* wideMenu = openMenu (rig, *wide);
    ASSERT_NE (wideMenu, nullptr);
    EXPECT_EQ (wideMenu->getWidth(), 260);
    EXPECT_EQ (wideMenu->getHeight(), 41 * 7 + 6);
    rig.window.saveScreenshot ("effect-slot-drop-down-open");

    // Destroying the button with its menu open removes the menu.
    rig.extras.pop_back();
    wide.reset();
    EXPECT_TRUE (pumpUntil ([&] { return rig.editor->getNumChildComponents() == 1; }));
}

TEST (DropDownButton, EffectSlotTabHasRoundedTopCornersOnly)
{
    ControlsRig rig;
    auto tab = std::make_unique<qvl::EffectSlotDropDownButton> (*rig.editor, "ProcessorType1");
    rig.place (tab, { 300, 300, 150, 30 });
    const auto image = tab->createComponentSnapshot (tab->getLocalBounds());
    const auto alpha = [&] (int x, int y) { return juce::Colour (pixelAt (image, x, y)).getAlpha(); };

    // The tab is filled at alpha 0x1A; its top corners are rounded with radius 15, its bottom
    // ones square (the rest of the rounded box lies below the button).
    EXPECT_EQ (alpha (1, 1), 0);
    EXPECT_EQ (alpha (148, 1), 0);
    EXPECT_EQ (alpha (1, 29), 0x1A);
    EXPECT_EQ (alpha (148, 29), 0x1A);
    EXPECT_EQ (alpha (20, 5), 0x1A);
    rig.window.saveScreenshot ("effect-slot-tab", 2.0f);
}
