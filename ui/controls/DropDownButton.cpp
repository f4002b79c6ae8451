#include "ui/controls/DropDownButton.h"

#include "ui/editor/ThemeColours.h"

namespace qvl
{
DropDownButton::Menu::Menu (juce::ValueTree choices) : exl::ChoiceSelector (std::move (choices))
{
    init (nullptr);
}

DropDownButton::Menu::Menu (juce::RangedAudioParameter* parameter) : exl::ChoiceSelector (parameter)
{
    gap = spacing;
    margin = spacing;
}

DropDownButton::Menu::~Menu() = default;

void DropDownButton::Menu::init (exl::IPopupHandle* handle)
{
    gap = spacing;
    margin = spacing;
    resized();

    if (handle == nullptr)
    {
        clickListener.onClick = nullptr;
        return;
    }

    clickListener.onClick = [handle] (const juce::ModifierKeys& modifiers)
    {
        if (modifiers.isLeftButtonDown())
            handle->destroy();
    };
}

void DropDownButton::Menu::paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (popupBackgroundColour);
    g.fillRoundedRectangle (bounds, 5.0f);
}

void DropDownButton::Menu::paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                                        bool mouseOver, bool selected)
{
    const auto colour = findComponentColour (*this, selected ? ThemeColourId::MouseOver : ThemeColourId::Normal);

    if (mouseOver)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x40));
        g.fillRect (bounds);
    }

    g.setColour (colour);
    if (selected)
        g.drawRect (bounds, 1.0f);

    g.drawText (text, bounds, juce::Justification::centred, true);
}
} // namespace qvl
