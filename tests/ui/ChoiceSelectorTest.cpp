/*
 * Tests the choice parameter model and the ChoiceSelector that shows its options as a column of
 * buttons. For a choice parameter, the model builds a tree of Choice children carrying an index
 * and a text. It marks one child selected from the normalised value, both when it is constructed
 * and when poll finds the value changed. A continuous parameter yields an empty "Error" tree. The
 * selector lays out one button per child, writes the parameter only on a left click that changes
 * the option, and follows host changes without writing. Given a plain list tree, it selects
 * through the SelectionModel built on that list.
 */
#include "PopupTestSupport.h"
#include "ToolkitTestProcessor.h"
#include "UiTestHarness.h"
#include "ui/editor/ThemeColours.h"
#include "ui/toolkit/ChoiceSelector.h"
#include "ui/toolkit/ToolkitIdentifiers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
// Returns the index of the first child with SelectionModel_Selected set, or -1 when none is set.
int selectedIndex (const juce::ValueTree& list)
{
    for (int i = 0; i < list.getNumChildren(); ++i)
        if (list.getChild (i)[exl::SelectionModel_Selected])
            return i;
    return -1;
}

struct SpacedSelector : exl::ChoiceSelector
{
    template <typename Source>
    SpacedSelector (Source source, int gapToUse, int marginToUse) : exl::ChoiceSelector (source)
    {
        // The tests call setSize only after construction, so the layouts they check use these
        // values.
        gap = gapToUse;
        margin = marginToUse;
    }
};

// The colour at the left middle of an option, clear of its text and corners.
juce::uint32 optionColourAt (const juce::Image& image, const juce::Component& root, const juce::Component& option)
{
    // Samples 3 px in from the option's left edge at half its height. The point is converted into
    // the root's coordinates so it indexes an image of the whole window.
    const auto position = root.getLocalPoint (&option, juce::Point<int> (3, option.getHeight() / 2));
    return pixelAt (image, position.x, position.y);
}
} // namespace

TEST (ChoiceParameterModel, OptionsTextsAndTheIndexRounding)
{
    ToolkitTestProcessor processor;
    auto& shape = processor.parameter ("Shape");

    struct Case
    {
        float normalised;
        int selected;
    };
    // With three options the table matches rounding the value times two to the nearest index: 0.24
    // gives 0.48 and index 0, 0.25 gives 0.5 and index 1, 0.74 gives 1.48 and index 1, 0.76 gives
    // 1.52 and index 2.
    for (auto c : { Case { 0.0f, 0 }, Case { 0.24f, 0 }, Case { 0.25f, 1 }, Case { 0.45f, 1 }, Case { 0.74f, 1 },
                    Case { 0.76f, 2 }, Case { 1.0f, 2 } })
    {
        // Once as the model finds the value when built, once as its poll finds it changed.
        shape.setValue (c.normalised);
        exl::ChoiceParameterModel built (&shape);
        EXPECT_EQ (selectedIndex (built.getTree()), c.selected) << c.normalised << " when built";

        // The value is first moved to one that selects a different option. The poll at 324 then
        // has to find a change, not just keep what it saw when built.
        shape.setValue (c.selected == 0 ? 1.0f : 0.0f);
        exl::ChoiceParameterModel polled (&shape);
        shape.setValue (c.normalised);
        polled.poll();
        EXPECT_EQ (selectedIndex (polled.getTree()), c.selected) << c.normalised << " when polled";
    }

    exl::ChoiceParameterModel model (&shape);
    const auto tree = model.getTree();
    EXPECT_EQ (tree.getType().toString(), "ChoiceParameterModel");
    ASSERT_EQ (tree.getNumChildren(), 3);
    // Each text begins with a space, and the test pins that exact text.
    const char* texts[] = { " Sine", " Square", " Saw" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tree.getChild (i).getType().toString(), "Choice");
        EXPECT_EQ ((int) tree.getChild (i)[exl::ChoiceParameterModel_Choice_Index], i);
        EXPECT_EQ (tree.getChild (i)[exl::ChoiceParameterModel_Choice_Text].toString(), texts[i]);
    }
}

TEST (ChoiceParameterModel, AContinuousParameterGivesAnErrorListWithoutOptions)
{
    ToolkitTestProcessor processor;
    exl::ChoiceSelector selector (&processor.parameter ("Amount"));
    // The continuous parameter "Amount" gives a tree of type "Error" with no children, so the
    // selector has no buttons.
    EXPECT_EQ (selector.getModel()->getTree().getType().toString(), "Error");
    EXPECT_EQ (selector.getModel()->getTree().getNumChildren(), 0);
    EXPECT_TRUE (selector.getButtons().empty());
    // No expectation follows: polling and laying out with no buttons must simply complete.
    processor.parameter ("Amount").setValue (0.9f);
    selector.getModel()->poll();
    selector.setSize (100, 100);
}

TEST (ChoiceSelector, LayoutTable)
{
    struct Case
    {
        int gap, margin, buttons, width, height;
        std::vector<juce::Rectangle<int>> expected;
    };
    // Worked first row: width 80 - 2×6 = 68, height (100 - 2×6 - 2×6) / 3 = 25, and y = 6, 37, 68.
    // With no gap or margin, 100 / 3 = 33 per button. One button gets 100 - 12 = 88. A margin of
    // 60 exceeds the width, so both buttons collapse to zero size at (60, 60).
    const Case cases[] = {
        { 6, 6, 3, 80, 100, { { 6, 6, 68, 25 }, { 6, 37, 68, 25 }, { 6, 68, 68, 25 } } },
        { 0, 0, 3, 80, 100, { { 0, 0, 80, 33 }, { 0, 33, 80, 33 }, { 0, 66, 80, 33 } } },
        { 6, 6, 1, 80, 100, { { 6, 6, 68, 88 } } },
        { 6, 60, 2, 80, 100, { { 60, 60, 0, 0 }, { 60, 60, 0, 0 } } },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree list ("List");
        for (int i = 0; i < c.buttons; ++i)
            list.appendChild (juce::ValueTree ("choice", { { exl::ChoiceParameterModel_Choice_Text, "Option " + juce::String (i) } }), nullptr);
        SpacedSelector selector (list, c.gap, c.margin);
        selector.setSize (c.width, c.height);
        ASSERT_EQ (selector.getButtons().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (selector.getButtons()[i]->getBounds(), c.expected[i]) << "gap " << c.gap << " margin " << c.margin << " button " << i;
            EXPECT_EQ (selector.getButtons()[i]->getName(), "Option " + juce::String ((int) i));
        }
    }
}

TEST (ChoiceSelector, ClicksWriteOnceAndHostChangesWriteNothing)
{
    ToolkitTestProcessor processor;
    auto& shape = processor.parameter ("Shape");
    GestureSpy spy (processor);
    exl::ChoiceSelector selector (&shape);
    selector.setSize (120, 99);
    const auto list = selector.getModel()->getTree();
    auto& buttons = selector.getButtons();
    TestWindow window (selector);

    // Picking the third option writes 1.0. The several timer ticks let polls run afterwards, and
    // the spy still shows one value write and one begin, so the polls write nothing.
    window.click (*buttons[2], { 10, 10 });
    waitForTimerTicks (3); // several polls
    EXPECT_FLOAT_EQ (shape.getValue(), 1.0f);
    EXPECT_EQ (spy.values ("Shape"), std::vector<float> { 1.0f });
    EXPECT_EQ (spy.count (Kind::begin), 1);
    EXPECT_TRUE (spy.bracketsBalanced());
    EXPECT_TRUE (buttons[2]->isSelected());
    EXPECT_FALSE (buttons[0]->isSelected());

    // Re-picking the current option, or a right click elsewhere, writes nothing.
    spy.clear();
    window.click (*buttons[2], { 10, 10 });
    // A right click on another option is ignored, so the selection stays at index 2.
    window.click (*buttons[0], { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    waitForRefresh();
    EXPECT_TRUE (spy.events.empty());
    EXPECT_EQ (selectedIndex (list), 2);

    // The host moves it: the option follows, the parameter keeps its value, no gesture.
    shape.setValue (0.45f);
    ASSERT_TRUE (pumpUntil ([&] { return selectedIndex (list) == 1; }));
    waitForRefresh();
    EXPECT_TRUE (spy.events.empty());
    EXPECT_FLOAT_EQ (shape.getValue(), 0.45f);
    EXPECT_TRUE (buttons[1]->isSelected());
}

TEST (ChoiceSelector, ListFormRequestsThroughTheOwnersModel)
{
    juce::ValueTree list ("Items");
    for (auto text : { "One", "Two" })
        list.appendChild (juce::ValueTree ("choice", { { exl::ChoiceParameterModel_Choice_Text, text } }), nullptr);
    // The model is built on the same list the selector shows, so a click selects in the list
    // through that model.
    exl::SelectionModel model (list);
    exl::ChoiceSelector selector (list);
    selector.setSize (100, 60);
    TestWindow window (selector);

    window.click (*selector.getButtons()[1], { 5, 5 });
    EXPECT_EQ (selectedIndex (list), 1);
    EXPECT_TRUE (selector.getButtons()[1]->isSelected());
    // The rename reaches the button's name at once, without waiting for a timer.
    list.getChild (0).setProperty (exl::ChoiceParameterModel_Choice_Text, "Renamed", nullptr);
    EXPECT_EQ (selector.getButtons()[0]->getName(), "Renamed");
}

// The test panel: a column of options in a popup (one selected, another hovered) and a second
// popup to the right of the hovered option.
TEST (ChoiceSelector, OptionColoursAndThePanelScreenshots)
{
    ToolkitTestProcessor processor;
    auto& shape = processor.parameter ("Shape");

    struct PopupColumn : SpacedSelector
    {
        using SpacedSelector::SpacedSelector;
        // Fills the popup colour with rounded corners, so an option's colour can be compared
        // against a popup background.
        void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds) override
        {
            g.setColour (qvl::popupBackgroundColour);
            g.fillRoundedRectangle (bounds, 5.0f);
        }
    };

    PopupHostComponent host;
    host.setSize (520, 360);
    Box button (juce::Colour (0xFF642B36));
    button.setBounds (40, 20, 160, 30);
    host.addAndMakeVisible (button);

    exl::PopupClient first, second;
    first.host = exl::findPopupHost (&button);
    second.host = first.host;
    auto column = std::make_unique<PopupColumn> (&shape, 6, 6);
    auto* selector = column.get();
    // Worked height: three 35 px options with 6 px gaps and margins, 6 + 3 × (35 + 6) = 129 = 3 ×
    // 41 + 6.
    openPopup (first, button, std::move (column), 200, 3 * 41 + 6, exl::PopupAlignment::Below, exl::PopupCloseCondition::ClickOutside);

    struct Note : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (qvl::popupBackgroundColour);
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
            g.setColour (juce::Colours::white);
            g.drawText ("Second popup", getLocalBounds(), juce::Justification::centred, true);
        }
    };
    auto& options = selector->getButtons();
    // The second popup is anchored to the third option and closes when the mouse leaves it.
    openPopup (second, *options[2], std::make_unique<Note>(), 140, 60, exl::PopupAlignment::RightOf, exl::PopupCloseCondition::MouseLeave);

    TestWindow window (host);
    // Resting the pointer on the anchor keeps the second popup open. Options 0, 1 and 2 are then
    // expected in the selected, plain and hovered colours.
    window.move (*options[2], { 50, 10 });
    waitForRefresh();
    ASSERT_TRUE (second.exists()) << "the pointer rests on its anchor";

    const auto image = window.snapshot();
    EXPECT_EQ (optionColourAt (image, host, *options[0]), exl::ChoiceSelector::selectedOptionColour);
    EXPECT_EQ (optionColourAt (image, host, *options[1]), exl::ChoiceSelector::optionColour);
    EXPECT_EQ (optionColourAt (image, host, *options[2]), exl::ChoiceSelector::hoveredOptionColour);
    window.saveScreenshot ("option-column-and-stacked-popups@2x", 2.0f);

    // The screen shows the same after the ordinary repaints that the pointer caused.
    const auto screen = window.screenImage();
    EXPECT_EQ (optionColourAt (screen, host, *options[0]), exl::ChoiceSelector::selectedOptionColour);
    EXPECT_EQ (optionColourAt (screen, host, *options[2]), exl::ChoiceSelector::hoveredOptionColour);
    window.saveScreenImage ("option-column-and-stacked-popups");

    // Hovering the selected option shows the hover colour; the second popup closes on the way.
    window.move (*options[0], { 50, 10 });
    EXPECT_FALSE (second.exists());
    const auto hovered = window.screenImage();
    EXPECT_EQ (optionColourAt (hovered, host, *options[0]), exl::ChoiceSelector::hoveredOptionColour);
    EXPECT_EQ (optionColourAt (hovered, host, *options[2]), exl::ChoiceSelector::optionColour);
}
