/*
 * Shows a parameter's current value as text and opens a popup menu of its choices on a left click.
 * The constructor subscribes to the value through the parameter values model, caching the display
 * text and repainting on each change. openMenu finds a popup host lazily, creates one popup and
 * fills it with a Menu sized to the parameter's steps. The Menu closes the popup through the
 * handle passed to init, and the destructor destroys any popup still open.
 * EffectSlotDropDownButton only paints the content differently.
 */
#include "ui/controls/DropDownButton.h"

#include "ui/controls/IconButton.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

namespace qvl
{
DropDownButton::DropDownButton (IComponentData& componentData, const juce::Identifier& id)
    : data (componentData),
      parameterId (id),
      parameterValues (componentData.getParameterValuesModel())
{
    clickListener.onClick = [this] (const juce::ModifierKeys& modifiers) { openMenu (modifiers); };

    auto* parameter = componentData.getParameter (id);
    parameterValues.addCallback (
        id,
        [this, parameter] (const juce::var& value)
        {
            // A void value, one not yet set, is shown as 0.
            const auto normalised = value.isVoid() ? 0.0f : (float) (double) value;
            // The text is limited to 1000 characters, and a missing parameter shows empty text.
            currentText = parameter != nullptr ? parameter->getText (normalised, 1000) : juce::String();
            repaint();
        },
        true);
}

DropDownButton::~DropDownButton()
{
    // Closes any popup still open so it is not left showing once the button is gone.
    popupClient.destroy();
}

void DropDownButton::openMenu (const juce::ModifierKeys& modifiers)
{
    if (! modifiers.isLeftButtonDown())
        return;

    if (popupClient.host == nullptr)
        popupClient.host = exl::findPopupHost (this);

    // Only one popup at a time: a click while the menu exists, or when no host is found, does
    // nothing.
    if (popupClient.host == nullptr || popupClient.exists())
        return;

    auto* parameter = data.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    popupClient.id = popupClient.host->createPopup();
    auto menu = std::make_unique<Menu> (parameter);
    menu->init (&popupClient);
    popupClient.setContentComponent (std::move (menu));
    popupClient.setRelativeComponent (*this, true);
    popupClient.setAlignment (exl::PopupAlignment::Below);
    // At least 200 px wide, or as wide as the button if that is wider.
    popupClient.setSize (juce::jmax (200, getWidth()), Menu::heightFor (parameter->getNumSteps()));
    popupClient.show();
}

void DropDownButton::paint (juce::Graphics& g)
{
    auto colour = findStateColour (*this);

    // Looks hovered while its menu is open.
    if (popupClient.host != nullptr && popupClient.id != 0 && popupClient.exists())
        colour = findComponentColour (*this, ThemeColourId::MouseOver);

    paintContent (g, currentText, colour);
}

void DropDownButton::paintContent (juce::Graphics& g, const juce::String& textToDraw, juce::Colour colour)
{
    g.setColour (colour);
    drawDropDownText (g, getLocalBounds(), textToDraw);
}

EffectSlotDropDownButton::~EffectSlotDropDownButton() = default;

void EffectSlotDropDownButton::paintContent (juce::Graphics& g, const juce::String& textToDraw, juce::Colour colour)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (colour.withAlpha ((juce::uint8) 0x1A));
    // The shape is 2h tall with radius h/2, so it runs past the bottom edge and only its top
    // corners show rounded.
    g.fillRoundedRectangle (0.0f, 0.0f, w, juce::jmax (0.0f, 2.0f * h), 0.5f * h);
    g.setColour (colour);
    g.drawText (textToDraw, juce::Rectangle<float> (w, h), juce::Justification::centred, true);
}

DropDownButton::Menu::Menu (juce::ValueTree choices) : exl::ChoiceSelector (std::move (choices))
{
    // With no handle, init clears the click handler, so this menu closes nothing.
    init (nullptr);
}

DropDownButton::Menu::Menu (juce::RangedAudioParameter* parameter) : exl::ChoiceSelector (parameter)
{
    // Spacing only; the caller must still call init with the popup's handle, as openMenu does,
    // before showing it.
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

    // A left click on the menu destroys the popup through the given handle.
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
    // The selected option takes the MouseOver colour and a 1 px outline, and a hovered one also
    // gets a 0x40 fill.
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
