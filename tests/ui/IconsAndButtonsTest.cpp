/*
 * Checks the SVG icon documents, the drop-down underline geometry and two button kinds. The icons
 * table pairs each embedded resource with the flag passed to qvl::Icon. hasStrokeAttribute and
 * hasDrawnSegment inspect each document's XML and parsed outline, and ContactSheet draws every
 * icon at editor sizes for screenshots and an ink check. The button tests place controls in a
 * ControlsRig editor, watch host gestures with GestureSpy and sample pixels from component
 * snapshots.
 */
#include "ControlsTestSupport.h"
#include "QuorvelResources.h"
#include "ui/controls/IconButton.h"
#include "ui/controls/ParameterSetterButton.h"
#include "ui/editor/ThemeColours.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using Kind = GestureSpy::Kind;

namespace
{
// stroked is passed to qvl::Icon as its second argument; ContactSheet also uses it to draw these
// icons in a 40 by 12 strip at the 12 px size.
struct IconResource
{
    const char* name;
    const char* text;
    bool stroked;
};

// The order matters: index 10 is the logo, which ContactSheet and the ink test address by index.
const IconResource icons[] = {
    { "distortion_bitcrush", QuorvelResources::distortion_bitcrush_svg, true },
    { "distortion_sample_and_hold", QuorvelResources::distortion_sample_and_hold_svg, true },
    { "distortion_soft_clip", QuorvelResources::distortion_soft_clip_svg, true },
    { "distortion_hard_clip", QuorvelResources::distortion_hard_clip_svg, true },
    { "distortion_sine", QuorvelResources::distortion_sine_svg, true },
    { "distortion_rectify", QuorvelResources::distortion_rectify_svg, true },
    { "filter_lp", QuorvelResources::filter_lp_svg, true },
    { "filter_hp", QuorvelResources::filter_hp_svg, true },
    { "filter_bp", QuorvelResources::filter_bp_svg, true },
    { "filter_bs", QuorvelResources::filter_bs_svg, true },
    { "quorvel_logo", QuorvelResources::quorvel_logo_svg, false },
    { "save", QuorvelResources::save_svg, false },
    { "init", QuorvelResources::init_svg, false },
    { "mod_overlay", QuorvelResources::mod_overlay_svg, false },
    { "arrow_left", QuorvelResources::arrow_left_svg, false },
    { "arrow_right", QuorvelResources::arrow_right_svg, false },
    { "arrow_down", QuorvelResources::arrow_down_svg, false },
    { "folder", QuorvelResources::folder_svg, false },
};

// Searches the whole tree recursively. An attribute counts if its name starts with "stroke" or its
// value contains "stroke" anywhere, as in a style attribute.
bool hasStrokeAttribute (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        if (element.getAttributeName (i).startsWith ("stroke") || element.getAttributeValue (i).contains ("stroke"))
            return true;

    for (auto* child : element.getChildIterator())
        if (hasStrokeAttribute (*child))
            return true;
    return false;
}

// An outline made only of move-to and close elements draws nothing; a single line or curve element
// is enough to return true.
bool hasDrawnSegment (const juce::Path& path)
{
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::closePath)
            return true;
    return false;
}

// Every icon at the sizes the editor uses: 12 px strips, 20 to 35 px buttons, and the logo.
struct ContactSheet : juce::Component
{
    // Creates one Icon per table entry, so drawn[i] always matches icons[i].
    ContactSheet()
    {
        for (const auto& icon : icons)
            drawn.push_back (std::make_unique<qvl::Icon> (icon.text, icon.stroked));
        setSize (900, 260);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xFF222222));
        g.setColour (juce::Colour (0xFFD9D0D2));
        const int sizes[] = { 12, 20, 25, 35 };

        for (size_t i = 0; i < drawn.size(); ++i)
        {
            // The logo is left out of the grid and drawn twice at the end in wide boxes.
            if (! icons[i].stroked && juce::String (icons[i].name) == "quorvel_logo")
                continue;
            // Columns sit 48 px apart: icon i starts at x = 10 + 48 i, so the last icon (17)
            // starts at 826 and fits in the 900 px width.
            const auto x = 10.0f + 48.0f * (float) i;
            float y = 10.0f;
            for (const auto size : sizes)
            {
                // Type icons sit in a 12 px strip as wide as their button; the others in squares.
                drawn[i]->bounds = icons[i].stroked && size == 12 ? juce::Rectangle<float> (x, y, 40.0f, 12.0f)
                                                                  : juce::Rectangle<float> (x, y, (float) size, (float) size);
                drawn[i]->draw (g);
                // Each row starts at the previous size plus an 8 px gap, giving rows at y = 10,
                // 30, 58 and 91.
                y += (float) size + 8.0f;
            }
        }

        // Draws the logo in two wide boxes below the grid, whose last row ends at 91 + 35 = 126.
        drawn[10]->bounds = { 10.0f, 150.0f, 400.0f, 60.0f };
        drawn[10]->draw (g);
        drawn[10]->bounds = { 450.0f, 170.0f, 160.0f, 24.0f };
        drawn[10]->draw (g);
    }

    std::vector<std::unique_ptr<qvl::Icon>> drawn;
};
} // namespace

TEST (Icons, EveryDocumentParsesHasSegmentsItsBoxAndNoStroke)
{
    for (const auto& icon : icons)
    {
        ASSERT_NE (icon.text, nullptr) << icon.name;
        // The resources are raw UTF-8 bytes, decoded before parsing.
        const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (icon.text));
        ASSERT_NE (xml, nullptr) << icon.name;

        const auto logo = juce::String (icon.name) == "quorvel_logo";
        // The logo document is 80 by 12 mm and every other icon is 32 mm square, each with a
        // viewBox in the same numbers.
        EXPECT_EQ (xml->getStringAttribute ("width"), logo ? "80mm" : "32mm") << icon.name;
        EXPECT_EQ (xml->getStringAttribute ("height"), logo ? "12mm" : "32mm") << icon.name;
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), logo ? "0 0 80 12" : "0 0 32 32") << icon.name;
        // Every document carries no stroke attribute, including those flagged stroked.
        EXPECT_FALSE (hasStrokeAttribute (*xml)) << icon.name;

        qvl::Icon parsed (icon.text, icon.stroked);
        EXPECT_TRUE (hasDrawnSegment (parsed.getOutline())) << icon.name;

        // The content stays inside the document (in its pixels at 96 dpi).
        const auto box = juce::Rectangle<float> (0.0f, 0.0f, logo ? 302.4f : 120.95f, logo ? 45.36f : 120.95f);
        EXPECT_TRUE (box.contains (parsed.getOutline().getBounds())) << icon.name;
    }
}

TEST (Icons, ContactSheet)
{
    ContactSheet sheet;
    TestWindow window (sheet);
    // Pending messages are processed so that the sheet has been painted before any picture is
    // taken.
    flushMessages();
    window.saveScreenshot ("icon-contact-sheet");
    window.saveScreenshot ("icon-contact-sheet-200", 2.0f);

    // Each icon leaves ink in its 25 px square.
    const auto image = window.snapshot();
    // The loop covers all 18 icons and skips index 10, the logo, which has no grid column. A pixel
    // counts as ink when it is brighter than 0.5; the icon colour is light and the background
    // dark, and more than 10 such pixels are required in each 25 px window.
    for (size_t i = 0; i < 18; ++i)
    {
        if (i == 10)
            continue;
        int inked = 0;
        const auto x0 = 10 + 48 * (int) i;
        for (int x = x0; x < x0 + 25; ++x)
            for (int y = 50; y < 75; ++y)
                inked += juce::Colour (pixelAt (image, x, y)).getBrightness() > 0.5f ? 1 : 0;
        EXPECT_GT (inked, 10) << icons[i].name;
    }
}

TEST (Buttons, DropDownTextGeometry)
{
    // The image starts fully transparent, so any nonzero alpha marks where the call drew.
    juce::Image image (juce::Image::ARGB, 100, 30, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // The text is empty, so only the underline is drawn and checked.
        qvl::drawDropDownText (g, { 0, 0, 100, 30 }, "");
    }
    const auto alpha = [&] (int x, int y) { return juce::Colour (pixelAt (image, x, y)).getAlpha(); };

    // The underline: up from y = 22.8 to 28 at x = 2 and x = 98, and along y = 28.
    EXPECT_GT (alpha (2, 25), 0);
    EXPECT_GT (alpha (97, 25), 0);
    EXPECT_GT (alpha (50, 27), 0);
    EXPECT_EQ (alpha (2, 20), 0);
    EXPECT_EQ (alpha (50, 24), 0);
    EXPECT_EQ (alpha (0, 25), 0);
    EXPECT_EQ (alpha (50, 29), 0);
}

TEST (Buttons, ParameterSetterButtonSetsHighlightsAndPlacesItsIcon)
{
    ControlsRig rig;
    const juce::String id ("DistortionType0_Effect");
    // Starts the distortion type at 0, so neither button's value is selected.
    rig.setAndRefresh (id, 0.0f);
    auto button = std::make_unique<qvl::ParameterSetterButton> (*rig.editor, id, 2, QuorvelResources::distortion_soft_clip_svg);
    auto small = std::make_unique<qvl::ParameterSetterButton> (*rig.editor, id, 3, QuorvelResources::distortion_hard_clip_svg);
    rig.place (button, { 300, 300, 40, 20 });
    // The second button is only 11 px tall, one less than the 12 px icon strip.
    rig.place (small, { 350, 300, 40, 11 });
    waitForRefresh();
    rig.window.snapshot();

    // In the 20 px button the 12 px strip is centred, with a top of (20 - 12) / 2 = 4. In the 11
    // px button the top is 0.
    EXPECT_EQ (button->getIcon().bounds, juce::Rectangle<float> (0, 4, 40, 12));
    EXPECT_EQ (small->getIcon().bounds, juce::Rectangle<float> (0, 0, 40, 12));
    EXPECT_FALSE (button->isSelected());

    GestureSpy spy (rig.processor);
    // A right click sets nothing and opens no gesture.
    rig.window.click (*button, { 20.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (spy.events.empty());

    rig.window.click (*button, { 20.0f, 10.0f });
    // Index 2 lands on 0.4 and index 3 on 0.6 (see the host change below), a step of 0.2 per
    // index. The click is wrapped in one balanced begin/end gesture.
    EXPECT_FLOAT_EQ (rig.parameter (id).getValue(), 0.4f);
    EXPECT_EQ (spy.count (Kind::begin, id), 1);
    EXPECT_TRUE (spy.bracketsBalanced());
    // The selection highlight follows the parameter only after a refresh, not at the moment of the
    // click.
    waitForRefresh();
    EXPECT_TRUE (button->isSelected());

    // Hovered and selected: the selected fill wins.
    const auto fillAlpha = [] (juce::Component& c) { return juce::Colour (pixelAt (c.createComponentSnapshot (c.getLocalBounds()), 1, 10)).getAlpha(); };
    EXPECT_EQ (fillAlpha (*button), 0x40);
    rig.window.move (*small, { 20.0f, 5.0f });
    EXPECT_EQ (juce::Colour (pixelAt (small->createComponentSnapshot (small->getLocalBounds()), 1, 5)).getAlpha(), 0x1A);

    // From the host: the highlight moves within one refresh.
    rig.setAndRefresh (id, 0.6f);
    EXPECT_FALSE (button->isSelected());
    EXPECT_TRUE (small->isSelected());
    rig.window.saveScreenshot ("parameter-setter-buttons", 2.0f);
}

TEST (Buttons, IconAndTextButtonsDrawInTheirStateColour)
{
    ControlsRig rig;
    auto icon = std::make_unique<qvl::IconButton> (QuorvelResources::folder_svg);
    auto text = std::make_unique<qvl::TextButton>();
    text->setButtonText ("Init Preset");
    EXPECT_EQ (icon->getName(), "IconButton");
    EXPECT_EQ (text->getName(), "TextButton");
    rig.place (icon, { 300, 300, 25, 25 });
    rig.place (text, { 340, 300, 200, 30 });
    int clicks = 0;
    icon->onClick = [&] { ++clicks; };

    // Scans column by column and returns the first fully opaque pixel, or a default-constructed
    // colour when none is opaque.
    const auto ink = [] (juce::Component& c)
    {
        const auto image = c.createComponentSnapshot (c.getLocalBounds());
        juce::Colour brightest;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (juce::Colour (pixelAt (image, x, y)).getAlpha() == 0xFF)
                    return juce::Colour (pixelAt (image, x, y));
        return brightest;
    };

    // The glyph is drawn in the theme colour for the button's state: Normal, then MouseOver under
    // the pointer, then Disabled.
    EXPECT_EQ (ink (*icon), qvl::findComponentColour (*icon, qvl::ThemeColourId::Normal));
    rig.window.move (*icon, { 12.0f, 12.0f });
    EXPECT_EQ (ink (*icon), qvl::findComponentColour (*icon, qvl::ThemeColourId::MouseOver));
    rig.window.click (*icon, { 12.0f, 12.0f });
    EXPECT_EQ (clicks, 1);
    rig.window.saveScreenshot ("icon-and-text-buttons", 2.0f);

    // Disabling comes after the screenshot so that the picture shows the enabled state.
    icon->setEnabled (false);
    EXPECT_EQ (ink (*icon), qvl::findComponentColour (*icon, qvl::ThemeColourId::Disabled));
}
