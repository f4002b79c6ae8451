/*
 * Checks the theme colour helpers against fixed ARGB values. The first test applies an accent in
 * its accent or neutral variant to a JUCE look-and-feel and reads the results back. The second
 * checks the order findComponentColour looks in: the component's own property first, then the
 * look-and-feel it inherits. The last checks how findStateColour picks normal, disabled or
 * mouse-over for a control shown in a real window. Each test builds its own LookAndFeel_V4 and
 * detaches components from it before the test ends.
 */
#include "UiTestHarness.h"
#include "ui/editor/ThemeColours.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using qvl::ThemeColourId;

namespace
{
// Reads the id straight from the look-and-feel, with no component involved, so the first test sees
// exactly what applyThemeColour stored.
juce::uint32 colourOf (juce::LookAndFeel& lookAndFeel, ThemeColourId id)
{
    return lookAndFeel.findColour (qvl::toColourId (id)).getARGB();
}
} // namespace

TEST (ThemeColours, BothVariantsForTwoAccents)
{
    struct Case
    {
        juce::uint32 accent;
        bool accentVariant;
        // Expected ARGB results for one accent in one variant: accent rows expect the accent
        // itself as background, both neutral rows expect the same background, and the two variants
        // of one accent share the mouse-over colour.
        juce::uint32 normal, disabled, mouseOver, background;
    };
    const Case cases[] = {
        { 0xFF642B36, true, 0xFFCBC0C2, 0xFFBAB0B2, 0xFFE0D4D6, 0xFF642B36 },
        { 0xFF642B36, false, 0xFFA09798, 0xFF7C7576, 0xFFE0D4D6, 0xFF222222 },
        { 0xFF425C7F, true, 0xFFC5C9D0, 0xFFB4B9BE, 0xFFD9DEE5, 0xFF425C7F },
        { 0xFF425C7F, false, 0xFF9B9EA3, 0xFF787B7F, 0xFFD9DEE5, 0xFF222222 },
    };

    for (const auto& c : cases)
    {
        // A fresh look-and-feel for each case, so no colour left by an earlier case can reach this
        // one.
        juce::LookAndFeel_V4 lookAndFeel;
        // Applied over another accent first: the ids are replaced, not added.
        qvl::applyThemeColour (lookAndFeel, ! c.accentVariant, juce::Colour (0xFF2B4F32));
        qvl::applyThemeColour (lookAndFeel, c.accentVariant, juce::Colour (c.accent));
        // Names the accent and variant in any failure message of this case.
        const auto what = juce::String::toHexString ((int) c.accent) + (c.accentVariant ? " accent" : " neutral");
        EXPECT_EQ (colourOf (lookAndFeel, ThemeColourId::Normal), c.normal) << what;
        EXPECT_EQ (colourOf (lookAndFeel, ThemeColourId::Disabled), c.disabled) << what;
        EXPECT_EQ (colourOf (lookAndFeel, ThemeColourId::MouseOver), c.mouseOver) << what;
        EXPECT_EQ (colourOf (lookAndFeel, ThemeColourId::Background), c.background) << what;
        // The variant's normal colour is also written to the label text colour id.
        EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId).getARGB(), c.normal) << what;
    }

    // The default accent is the accent of the first two rows, so those rows also describe the
    // default theme.
    EXPECT_EQ (qvl::defaultThemeColour.getARGB(), 0xFF642B36u);
    EXPECT_EQ (qvl::popupBackgroundColour.getARGB(), 0xBF000000u);
}

TEST (ThemeColours, ComponentColourLookupOrder)
{
    juce::LookAndFeel_V4 themed;
    qvl::applyThemeColour (themed, true, qvl::defaultThemeColour);
    juce::LookAndFeel_V4 bare;

    juce::Component parent, child;
    parent.addChildComponent (child);
    parent.setLookAndFeel (&themed);
    // The child has no look-and-feel of its own, so the lookup falls through to the parent's
    // themed one and gives the first row's normal colour.
    EXPECT_EQ (qvl::findComponentColour (child, ThemeColourId::Normal).getARGB(), 0xFFCBC0C2u);

    // A colour set on the component itself wins over the inherited look-and-feel.
    child.setColour (qvl::toColourId (ThemeColourId::Normal), juce::Colours::green);
    EXPECT_EQ (qvl::findComponentColour (child, ThemeColourId::Normal), juce::Colours::green);

    // The component's own colour is read from the property JUCE keeps it in, for every id.
    for (auto id : { ThemeColourId::Disabled, ThemeColourId::MouseOver, ThemeColourId::Background })
    {
        juce::Component own;
        own.setColour (qvl::toColourId (id), juce::Colours::teal);
        EXPECT_EQ (qvl::findComponentColour (own, id), juce::Colours::teal) << qvl::toColourId (id);
    }
    // colourProperty must name the same property Component::setColour writes, checked from id 0 up
    // to the largest int id.
    for (int id : { 0, 3, (int) juce::Label::textColourId, (int) juce::Label::outlineColourId, 0x7fffffff })
    {
        juce::Component own;
        own.setColour (id, juce::Colours::teal);
        EXPECT_TRUE (own.getProperties().contains (qvl::colourProperty (id))) << id;
    }

    // A look-and-feel without the id gives opaque black, and asks before reading.
    child.setLookAndFeel (&bare);
    // The bare look-and-feel holds no Disabled entry, so the result is opaque black, not the
    // parent's themed colour; the child's own Normal still wins.
    EXPECT_EQ (qvl::findComponentColour (child, ThemeColourId::Disabled).getARGB(), 0xFF000000u);
    EXPECT_EQ (qvl::findComponentColour (child, ThemeColourId::Normal), juce::Colours::green);

    // Both components drop their look-and-feel pointers before the test ends.
    child.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (ThemeColours, StateColourInARealWindow)
{
    juce::LookAndFeel_V4 themed;
    qvl::applyThemeColour (themed, true, qvl::defaultThemeColour);
    // Colour ids 0, 1 and 2 are read raw from the themed look-and-feel as the expected normal,
    // disabled and mouse-over colours.
    const auto normal = themed.findColour (0), disabled = themed.findColour (1), over = themed.findColour (2);

    juce::Component parent, control;
    parent.setLookAndFeel (&themed);
    parent.setSize (200, 100);
    control.setBounds (10, 10, 50, 50);
    parent.addAndMakeVisible (control);

    {
        // The window puts the parent on the desktop so injected pointer events reach the control;
        // it closes at the end of this block, before the look-and-feel is detached.
        TestWindow window (parent);
        EXPECT_EQ (qvl::findStateColour (control), normal);

        // (20, 20) in the control's coordinates lies inside its 50 x 50 bounds.
        window.move (control, { 20, 20 });
        EXPECT_EQ (qvl::findStateColour (control), over);

        control.setEnabled (false);
        EXPECT_EQ (qvl::findStateColour (control), disabled) << "disabled beats mouse-over";
        control.setEnabled (true);
        // The control itself stays enabled, yet a disabled ancestor still gives the disabled
        // colour.
        parent.setEnabled (false);
        EXPECT_EQ (qvl::findStateColour (control), disabled) << "a disabled parent";
        parent.setEnabled (true);

        // A drag that left the control still counts as over it.
        window.press (control, { 20, 20 });
        // (150, 80) lies outside the 50 x 50 control, but the button is still held.
        window.drag (control, { 150, 80 });
        EXPECT_EQ (qvl::findStateColour (control), over);
        window.release (control, { 150, 80 });
        window.leave();
        EXPECT_EQ (qvl::findStateColour (control), normal);

        // A touch resting on it without a drag is not hovering; the mouse is.
        window.touch (control, { 20, 20 }, false);
        EXPECT_EQ (qvl::findStateColour (control), normal);
        window.move (control, { 25, 25 });
        EXPECT_EQ (qvl::findStateColour (control), over);
    }
    parent.setLookAndFeel (nullptr);
}
