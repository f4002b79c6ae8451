#include "ui/toolkit/AlertBox.h"

namespace exl
{
namespace
{
// The column left of the text, as wide as JUCE's own boxes keep it.
constexpr int iconColumn = 80;
// How much JUCE's own look grows the box beyond its layout, and where that puts the buttons.
constexpr int growth = 50;
const juce::Point<int> buttonOffset { 25, 40 };
} // namespace

AlertBox::AlertBox (const juce::MessageBoxOptions& options)
    : juce::AlertWindow (options.getTitle(), options.getMessage(), options.getIconType(), options.getAssociatedComponent())
{
    setLookAndFeel (&look);

    const auto buttons = juce::jlimit (1, 3, options.getNumButtons());
    if (buttons == 1)
    {
        addButton (options.getButtonText (0), 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else
    {
        // The first button answers 1, the last 0, as JUCE's own boxes answer.
        for (int i = 0; i < buttons; ++i)
            addButton (options.getButtonText (i), i == buttons - 1 ? 0 : i + 1);
    }

    setBounds (getBounds().withSizeKeepingCentre (getWidth() + growth, getHeight() + growth));
    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            button->setBounds (button->getBounds() + buttonOffset);
}

AlertBox::~AlertBox()
{
    setLookAndFeel (nullptr);
}

juce::Rectangle<int> AlertBox::iconBounds (juce::MessageBoxIconType icon, juce::Rectangle<int> box)
{
    if (icon == juce::MessageBoxIconType::NoIcon)
        return {};

    // In the column left of the text, level with the title, with a margin all round.
    const auto size = juce::jmin (iconColumn - 24, box.getHeight() - 40);
    return { box.getX() + (iconColumn - size) / 2, box.getY() + 22, juce::jmax (0, size), juce::jmax (0, size) };
}

void AlertBox::Look::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // JUCE's own drawing, but for where the icon lies.
    constexpr auto cornerSize = 4.0f;

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    auto textLeft = bounds.getX();
    const auto iconRect = iconBounds (alert.getAlertType(), bounds).toFloat();

    if (! iconRect.isEmpty())
    {
        juce::Path icon;
        char character = '!';
        juce::Colour colour (0x66ff2a00);

        if (alert.getAlertType() == juce::MessageBoxIconType::WarningIcon)
        {
            icon.addTriangle (iconRect.getCentreX(), iconRect.getY(), iconRect.getRight(), iconRect.getBottom(), iconRect.getX(), iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            colour = juce::Colour (0xff00b0b9).withAlpha (0.4f);
            character = alert.getAlertType() == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect);
        }

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText ({ iconRect.getHeight() * 0.9f, juce::Font::bold }, juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                              iconRect.getX(), iconRect.getY(), iconRect.getWidth(), iconRect.getHeight(), juce::Justification::centred, false);
        glyphs.createPath (icon);

        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);

        textLeft += iconColumn;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    const juce::Rectangle<int> textBounds (textLeft, 30, bounds.getWidth(), bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, textBounds.toFloat());
}

void showAlertBoxAsync (const juce::MessageBoxOptions& options)
{
#if JUCE_WINDOWS || JUCE_MAC || JUCE_IOS || JUCE_ANDROID
    juce::NativeMessageBox::showAsync (options, (juce::ModalComponentManager::Callback*) nullptr);
#else
    // Deleted by the modal manager when dismissed.
    (new AlertBox (options))->enterModalState (true, nullptr, true);
#endif
}
} // namespace exl
