#pragma once

#include "ui/controls/Icon.h"

namespace qvl
{
// A button showing one filled icon in the colour of its state; clicks and tooltips are the
// owner's, as for any juce::Button.
class IconButton : public juce::Button
{
public:
    explicit IconButton (const char* svgText);
    ~IconButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    const Icon& getIcon() const noexcept { return icon; }

private:
    Icon icon;

    JUCE_DECLARE_NON_COPYABLE (IconButton)
};

// A button showing its text over the drop-down underline.
class TextButton : public juce::Button
{
public:
    TextButton();
    ~TextButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    JUCE_DECLARE_NON_COPYABLE (TextButton)
};

// The text centred 2 px inside the area, over a line along its bottom fifth whose ends turn up,
// in the context's colour and font.
void drawDropDownText (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
} // namespace qvl
