#pragma once

#include "ui/controls/Icon.h"

namespace qvl
{
// The product logo at the top of the main editor, in the theme's Normal colour. Its owner
// attaches the click.
class LogoButton : public juce::Component
{
public:
    LogoButton();
    ~LogoButton() override;

    void paint (juce::Graphics& g) override;

private:
    Icon icon;

    JUCE_DECLARE_NON_COPYABLE (LogoButton)
};
} // namespace qvl
