#pragma once

#include "ui/toolkit/ChoiceSelector.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/PopupHost.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

namespace qvl
{
class IComponentData;
}

namespace qvl
{
// The drop-down control of the effect slots, LFO and transform editors; its menu is also the
// list of the click menu and of the About popup's selectors.
// It shows its choice parameter's text; a left click opens the parameter's choices below it,
// and a pick sets the parameter and closes them.
class DropDownButton : public juce::Component
{
public:
    class Menu;

    DropDownButton (IComponentData& data, const juce::Identifier& parameterId);
    ~DropDownButton() override;

    void paint (juce::Graphics& g) override;
    virtual void paintContent (juce::Graphics& g, const juce::String& text, juce::Colour colour);

    const juce::String& getText() const noexcept { return currentText; }
    exl::PopupClient& getPopupClient() noexcept { return popupClient; }

private:
    void openMenu (const juce::ModifierKeys& modifiers);

    IComponentData& data;
    juce::Identifier parameterId;
    exl::MouseClickListener clickListener { *this };
    exl::PopupClient popupClient;
    juce::String currentText;
    exl::ValueTreeCallbacks parameterValues;
    exl::MouseEventRepaint repaintOnMouse { *this };

    JUCE_DECLARE_NON_COPYABLE (DropDownButton)
};

// The drop-down at the top of an effect slot: a translucent tab with rounded top corners.
class EffectSlotDropDownButton : public DropDownButton
{
public:
    using DropDownButton::DropDownButton;
    ~EffectSlotDropDownButton() override;

    void paintContent (juce::Graphics& g, const juce::String& text, juce::Colour colour) override;
};

// A column of options in the popup style, 35 px each with 6 px gaps and margins: over a
// list of "choice" children (whose owner keeps the selection) or over a choice parameter.
class DropDownButton::Menu : public exl::ChoiceSelector
{
public:
    explicit Menu (juce::ValueTree choices);
    explicit Menu (juce::RangedAudioParameter* parameter);
    ~Menu() override;

    // The popup a left click in the menu closes; null closes nothing.
    void init (exl::IPopupHandle* handle);

    static constexpr int optionHeight = 35;
    static constexpr int spacing = 6;
    static int heightFor (int options) noexcept { return 41 * options + spacing; }

private:
    void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds) override;
    void paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text, bool mouseOver,
                      bool selected) override;

    exl::MouseClickListener clickListener { *this };

    JUCE_DECLARE_NON_COPYABLE (Menu)
};
} // namespace qvl
