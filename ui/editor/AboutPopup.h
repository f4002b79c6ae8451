#pragma once

#include "ui/controls/DropDownButton.h"
#include "ui/controls/Icon.h"
#include "ui/toolkit/MouseHelpers.h"

namespace qvl
{
class IComponentData;

// The information and settings sheet the logo opens: product logo, the scale and theme
// colour selectors around a picture, the maker's logo between two signatures, the web link,
// the trademark line (VST3 only) and a line of build and system information.
class AboutPopup : public juce::Component
{
public:
    explicit AboutPopup (IComponentData& data);
    ~AboutPopup() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* makerAddress = "https://zuvoaudio.example";
    static juce::String getMakerLine();

    // Five parts joined by " / ", empty parts included.
    static juce::String makeInfoLine (const juce::String& version, const juce::String& operatingSystem, const juce::String& cpuModel,
                                      const juce::String& buildIdentifier, const juce::String& wrapperDescription);

    class UrlButton : public juce::HyperlinkButton
    {
    public:
        UrlButton();
        ~UrlButton() override;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        exl::MouseEventRepaint repaintOnMouse { *this };
    };

    Icon productLogo;
    Icon leftSignature;
    Icon rightSignature;
    Icon makerLogo;
    Icon picture;
    juce::Label trademarkLabel;
    juce::Label infoLabel;
    UrlButton link;
    DropDownButton::Menu scaleMenu;
    DropDownButton::Menu themeColourMenu;

private:
    JUCE_DECLARE_NON_COPYABLE (AboutPopup)
};
} // namespace qvl
