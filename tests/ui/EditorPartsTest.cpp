/*
 * Tests smaller editor parts inside a popup host and a test window. ClickMenu opens a
 * DropDownButton::Menu on its chosen mouse button; the tests check its size and placement, its
 * picks, and its destruction from a handler or while open. Tooltips write the ui model's tooltip
 * property as the pointer moves. ModulationsModel::MouseListener switches highlight flags in the
 * modulations tree on entry and switches exactly those flags off on exit. The remaining tests
 * cover the menu's parameter form and how Icon fits an SVG into its bounds. MenuRig places a
 * target box in a host, fills the menu with items numbered from 1 and records every picked id.
 */
#include "EditorTestSupport.h"
#include "PopupTestSupport.h"
#include "QuorvelResources.h"
#include "ToolkitTestProcessor.h"
#include "ui/controls/Icon.h"
#include "ui/controls/DropDownButton.h"
#include "ui/editor/ClickMenu.h"
#include "ui/editor/Tooltips.h"
#include "ui/editor/models/ModulationsModel.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
struct MenuRig
{
    // target is declared before menu, so the pointer passed here refers to an already constructed
    // member.
    MenuRig (int targetWidth, qvl::ClickMenu::Type type, int items = 4) : menu (&target, type)
    {
        host.addAndMakeVisible (target);
        target.setBounds (300, 200, targetWidth, 30);
        for (int i = 1; i <= items; ++i)
            menu.addItem (i, "Item " + juce::String (i));
        menu.onSelect = [this] (int id) { picks.push_back (id); };
    }

    qvl::DropDownButton::Menu* content()
    {
        auto& popup = menu.getPopup();
        // Null when no popup is open. The dynamic_cast also gives null if the popup content is of
        // another type.
        return popup.exists() ? dynamic_cast<qvl::DropDownButton::Menu*> (host.getContent (popup.id)) : nullptr;
    }

    void clickTarget (juce::ModifierKeys button = juce::ModifierKeys::rightButtonModifier)
    {
        window.click (target, { 10.0f, 10.0f }, button);
    }

    void pick (int index)
    {
        auto* list = content();
        ASSERT_NE (list, nullptr);
        auto& option = *list->getButtons()[(size_t) index];
        window.click (option, option.getLocalBounds().getCentre().toFloat());
    }

    PopupHostComponent host;
    Box target;
    qvl::ClickMenu menu;
    TestWindow window { host };
    std::vector<int> picks;
};
} // namespace

TEST (ClickMenu, OpensAtItsSizeOnTheChosenButtonOnly)
{
    {
        MenuRig rig (120, qvl::ClickMenu::Type::RightButton);
        rig.clickTarget (juce::ModifierKeys::leftButtonModifier);
        EXPECT_EQ (rig.content(), nullptr);
        rig.clickTarget();
        ASSERT_NE (rig.content(), nullptr);
        // Worked size: the width is 200 for a 120 px target. The height for four items is 6 + 4 ×
        // (35 + 6) = 170, matching heightFor at 872.
        EXPECT_EQ (rig.content()->getWidth(), 200);
        EXPECT_EQ (rig.content()->getHeight(), 170);
        // Below the target, centred on it.
        EXPECT_EQ (rig.content()->getY(), 230);
        EXPECT_EQ (rig.content()->getBounds().getCentreX(), rig.target.getBounds().getCentreX());
    }
    {
        MenuRig rig (260, qvl::ClickMenu::Type::RightButton);
        rig.clickTarget();
        ASSERT_NE (rig.content(), nullptr);
        // A target wider than 200 px gives a menu as wide as the target.
        EXPECT_EQ (rig.content()->getWidth(), 260);
    }
    {
        MenuRig rig (120, qvl::ClickMenu::Type::LeftButton);
        rig.clickTarget (juce::ModifierKeys::rightButtonModifier);
        EXPECT_EQ (rig.content(), nullptr);
        rig.clickTarget (juce::ModifierKeys::leftButtonModifier);
        EXPECT_NE (rig.content(), nullptr);
    }
    for (const auto button : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        MenuRig rig (120, qvl::ClickMenu::Type::AnyButton);
        rig.clickTarget (button);
        EXPECT_NE (rig.content(), nullptr);
    }
    {
        MenuRig rig (120, qvl::ClickMenu::Type::RightButton, 0);
        rig.clickTarget();
        ASSERT_NE (rig.content(), nullptr);
        // With no items, only the 6 px margin remains: 6 + 0 × 41.
        EXPECT_EQ (rig.content()->getHeight(), 6);
    }
}

TEST (ClickMenu, APickClosesTheMenuAndReportsTheItemEveryTime)
{
    MenuRig rig (120, qvl::ClickMenu::Type::RightButton);

    for (int round = 0; round < 2; ++round)
    {
        rig.clickTarget();
        rig.pick (1);
        // pick(1) clicks the second option, whose id is 2 because ids start at 1. After round r,
        // picks holds r + 1 entries, all equal to 2.
        EXPECT_EQ (rig.picks, std::vector<int> ((size_t) round + 1, 2));
        // The host's one remaining child is the target, so the popup's component has gone from the
        // host.
        EXPECT_TRUE (pumpUntil ([&] { return rig.content() == nullptr && rig.host.getNumChildComponents() == 1; }));
    }

    // A click outside closes it without a pick.
    rig.clickTarget();
    ASSERT_NE (rig.content(), nullptr);
    // The point (5, 5) lies inside the host but outside both the target and the menu.
    rig.window.click (rig.host, { 5.0f, 5.0f });
    EXPECT_TRUE (pumpUntil ([&] { return rig.content() == nullptr; }));
    EXPECT_EQ (rig.picks.size(), 2u);
}

TEST (ClickMenu, AHandlerMayDestroyTheMenuAndAnOpenMenuMayBeDestroyed)
{
    PopupHostComponent host;
    Box target;
    host.addAndMakeVisible (target);
    target.setBounds (300, 200, 120, 30);
    TestWindow window (host);

    auto menu = std::make_unique<qvl::ClickMenu> (&target, qvl::ClickMenu::Type::RightButton);
    menu->addItem (7, "Seven");
    int picked = 0;
    // The handler destroys the ClickMenu that is calling it. The test needs the pick still
    // reported and the popup still removed afterwards.
    menu->onSelect = [&] (int id)
    {
        picked = id;
        menu.reset();
    };

    window.click (target, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    // The host's children are the target at index 0 and the menu content at index 1.
    ASSERT_EQ (host.getNumChildComponents(), 2);
    auto* list = dynamic_cast<qvl::DropDownButton::Menu*> (host.getChildComponent (1));
    ASSERT_NE (list, nullptr);
    auto& option = *list->getButtons()[0];
    window.click (option, option.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (picked, 7);
    EXPECT_EQ (menu, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return host.getNumChildComponents() == 1; }));

    // Destroyed while open: the removal is posted, and done once the queue has run.
    menu = std::make_unique<qvl::ClickMenu> (&target, qvl::ClickMenu::Type::RightButton);
    menu->addItem (1, "One");
    window.click (target, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    // The id is kept because the menu that holds it is destroyed below.
    const auto id = menu->getPopup().id;
    ASSERT_TRUE (host.exists (id));
    menu.reset();
    EXPECT_TRUE (pumpUntil ([&] { return ! host.exists (id) && host.getNumChildComponents() == 1; }));
}

TEST (Tooltips, RegistrationRulesAndComponentsThatDieFirst)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto ui = editor->getUiModel();

    juce::Component parent;
    parent.setSize (400, 100);
    Box a, b;
    auto doomed = std::make_unique<Box>();
    for (auto* c : { (juce::Component*) &a, (juce::Component*) &b, (juce::Component*) doomed.get() })
        parent.addAndMakeVisible (c);
    a.setBounds (0, 0, 100, 100);
    b.setBounds (150, 0, 100, 100);
    doomed->setBounds (300, 0, 100, 100);
    TestWindow window (parent);

    auto tips = std::make_unique<qvl::Tooltips> (*editor);
    // Registering a twice leaves the later text, "second", in effect.
    tips->add (a, "first");
    tips->add (a, "second");
    // A null component must be accepted without effect.
    tips->add (nullptr, "nothing");
    tips->add (doomed.get(), "doomed");

    // A second Tooltips on the same editor also registers b, which gives two listeners on one
    // component.
    qvl::Tooltips other (*editor);
    other.add (b, "other");
    tips->add (b, "mine");

    window.move (a, { 5.0f, 5.0f });
    EXPECT_EQ (ui.getProperty (qvl::ui::tooltip).toString(), "second");
    window.move (b, { 5.0f, 5.0f });
    // Both listen to b and both write: whichever JUCE calls last wins.
    const auto onB = ui.getProperty (qvl::ui::tooltip).toString();
    EXPECT_TRUE (onB == "mine" || onB == "other") << onB;
    window.move (doomed.get() != nullptr ? *doomed : a, { 5.0f, 5.0f });
    EXPECT_EQ (ui.getProperty (qvl::ui::tooltip).toString(), "doomed");
    // Leaving the window writes an empty tooltip.
    window.leave();
    EXPECT_EQ (ui.getProperty (qvl::ui::tooltip).toString(), "");

    // A registered component destroyed before its tooltips is skipped when they go.
    doomed.reset();
    tips.reset();
    window.move (a, { 5.0f, 5.0f });
    // After both objects are gone, hovering a writes nothing, so the empty tooltip stays.
    EXPECT_EQ (ui.getProperty (qvl::ui::tooltip).toString(), "");
}

TEST (ModulationsMouseListener, HighlightsWhatItSwitchedOnAndSwitchesExactlyThatOff)
{
    ScopedSettingsFile settings;
    QuorvelAudioProcessor processor;
    auto editor = openEditor (processor);
    auto tree = editor->getModulationsModel();

    juce::Component parent;
    parent.setSize (400, 100);
    Box knob, display;
    parent.addAndMakeVisible (knob);
    parent.addAndMakeVisible (display);
    knob.setBounds (0, 0, 100, 100);
    display.setBounds (200, 0, 100, 100);
    TestWindow window (parent);

    qvl::ModulationsModel::State state (tree);
    int calls = 0;
    state.onChange = [&] { ++calls; };

    // The listener names Macro2 as its only mono source, which maps to the tree property "Macro2".
    auto knobListener = std::make_unique<qvl::ModulationsModel::MouseListener> (tree, qvl::MonoModulatorId::Macro2);
    knob.addMouseListener (knobListener.get(), false);

    window.move (knob, { 10.0f, 10.0f });
    EXPECT_TRUE ((bool) tree["Macro2"]);
    EXPECT_TRUE (state.monoShown[1]);
    EXPECT_EQ (calls, 1);
    // A move inside the knob does not fire onChange again, so the count stays at one.
    window.move (knob, { 20.0f, 20.0f });
    EXPECT_EQ (calls, 1);

    // The owner changes the flags while the pointer rests: the exit still switches off Macro2.
    knobListener->monoSources = {};
    knobListener->monoSources[(size_t) qvl::MonoModulatorId::Lfo3] = true;
    // The exit switches off Macro2, which the entry switched on. It does not touch Lfo3, which was
    // never switched on.
    window.move (display, { 10.0f, 10.0f });
    EXPECT_FALSE ((bool) tree["Macro2"]);
    EXPECT_FALSE ((bool) tree["Lfo3"]);
    EXPECT_EQ (calls, 2);

    // Destroyed under the pointer: what it showed goes dark.
    window.move (knob, { 10.0f, 10.0f });
    EXPECT_TRUE ((bool) tree["Lfo3"]);
    knob.removeMouseListener (knobListener.get());
    knobListener.reset();
    EXPECT_FALSE ((bool) tree["Lfo3"]);

    // Listeners built from identifiers and poly indexes.
    qvl::ModulationsModel::MouseListener bySource (*editor, juce::Identifier ("X_VectorSpace1Transform1_Lfo5"), false);
    qvl::ModulationsModel::MouseListener byGroup (*editor, juce::Identifier ("X_VectorSpace1Transform1_Lfo5"), true);
    qvl::ModulationsModel::MouseListener lfoEditor (*editor, juce::Identifier ("Enable_Lfo3"), true);
    qvl::ModulationsModel::MouseListener amount (*editor, juce::Identifier ("Frequency_Lfo1_Macro2"), false);
    qvl::ModulationsModel::MouseListener poly (*editor, 3);
    qvl::ModulationsModel::MouseListener badPoly (*editor, 7);

    const auto count = [] (const auto& flags) { return std::count (flags.begin(), flags.end(), true); };
    EXPECT_TRUE (bySource.monoSources[(size_t) qvl::MonoModulatorId::Lfo5]);
    EXPECT_EQ (count (bySource.monoSources) + count (bySource.polySources), 1);
    EXPECT_EQ (count (byGroup.monoSources) + count (byGroup.polySources), 0);
    EXPECT_TRUE (lfoEditor.monoSources[(size_t) qvl::MonoModulatorId::Lfo3]);
    EXPECT_TRUE (amount.monoSources[(size_t) qvl::MonoModulatorId::Macro2]);
    EXPECT_TRUE (poly.polySources[3]);
    EXPECT_EQ (count (poly.polySources), 1);
    EXPECT_EQ (count (badPoly.polySources) + count (badPoly.monoSources), 0);

    display.addMouseListener (&poly, false);
    window.move (display, { 10.0f, 10.0f });
    // Poly index 3 shows as the tree property "VectorSpace2Y" and in the state's polyShown[3].
    EXPECT_TRUE ((bool) tree["VectorSpace2Y"]);
    EXPECT_TRUE (state.polyShown[3]);
    window.leave();
    EXPECT_FALSE ((bool) tree["VectorSpace2Y"]);
    display.removeMouseListener (&poly);
}

TEST (DropDownMenu, TheParameterFormSetsTheParameterAndClosesItsPopup)
{
    ToolkitTestProcessor processor;
    auto& shape = processor.parameter ("Shape");
    PopupHostComponent host;
    Box anchor;
    host.addAndMakeVisible (anchor);
    anchor.setBounds (100, 100, 120, 30);
    TestWindow window (host);

    exl::PopupClient client;
    client.host = &host;
    auto menu = std::make_unique<qvl::DropDownButton::Menu> (&shape);
    auto* list = menu.get();
    // The menu is given the same client that opens it below. After a pick, the test expects that
    // client's popup to go.
    list->init (&client);
    openPopup (client, anchor, std::move (menu), 200, qvl::DropDownButton::Menu::heightFor (3), exl::PopupAlignment::Below,
               exl::PopupCloseCondition::ClickOutside);
    ASSERT_TRUE (client.exists());

    // 35 px options with 6 px gaps and margins.
    ASSERT_EQ (list->getButtons().size(), 3u);
    // Worked bounds: x = 6, width 200 - 12 = 188, and the second option's y = 6 + 35 + 6 = 47.
    EXPECT_EQ (list->getButtons()[1]->getBounds(), juce::Rectangle<int> (6, 47, 188, 35));

    auto& saw = *list->getButtons()[2];
    window.click (saw, saw.getLocalBounds().getCentre().toFloat());
    // Picking the third option writes the top normalised value, 1.0.
    EXPECT_FLOAT_EQ (shape.getValue(), 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! client.exists(); }));
}

TEST (Icon, FitsItsPictureIntoItsBoundsAndDrawsNothingWithoutOne)
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // Neither a missing picture nor unparsable SVG text may draw anything. The canvas is
        // checked on a 10 px grid.
        qvl::Icon none (nullptr, false);
        none.bounds = { 0.0f, 0.0f, 100.0f, 100.0f };
        none.draw (g);
        qvl::Icon broken ("<svg", false);
        broken.bounds = none.bounds;
        broken.draw (g);
    }
    for (int y = 0; y < 100; y += 10)
        for (int x = 0; x < 100; x += 10)
            EXPECT_EQ (pixelAt (image, x, y), 0u);

    juce::Image arrow (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (arrow);
        g.setColour (juce::Colours::white);
        qvl::Icon icon (QuorvelResources::arrow_right_svg, false);
        // The icon box spans 20 to 60 on both axes. The centre (40, 40) must come out opaque
        // white, and the points 10 px outside each side must stay clear.
        icon.bounds = { 20.0f, 20.0f, 40.0f, 40.0f };
        icon.draw (g);
    }

    // Filled inside the box, nothing outside it.
    EXPECT_EQ (pixelAt (arrow, 40, 40), 0xFFFFFFFFu);
    for (const auto& outside : { juce::Point<int> (10, 40), juce::Point<int> (70, 40), juce::Point<int> (40, 10), juce::Point<int> (40, 70) })
        EXPECT_EQ (pixelAt (arrow, outside.x, outside.y), 0u);
}
