#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace exl
{
// A message box with the icon drawn whole inside it. Where the platform has no message box of
// its own, JUCE draws one with its default look-and-feel, which lays the icon across the box's
// top-left corner and cuts its tip off at the edge.
class AlertBox : public juce::AlertWindow
{
public:
    explicit AlertBox (const juce::MessageBoxOptions& options);
    ~AlertBox() override;

    // Where the icon lies in a box of the given size; empty without an icon.
    static juce::Rectangle<int> iconBounds (juce::MessageBoxIconType icon, juce::Rectangle<int> box);

private:
    struct Look : juce::LookAndFeel_V4
    {
        void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout) override;
    };

    Look look;

    JUCE_DECLARE_NON_COPYABLE (AlertBox)
};

// Shows the box without blocking: the platform's own where it has one, else an AlertBox that
// deletes itself when dismissed.
void showAlertBoxAsync (const juce::MessageBoxOptions& options);
} // namespace exl
