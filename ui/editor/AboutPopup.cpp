/*
 * Builds the about popup: SVG logos, signatures and a picture drawn in paint, a link button, a
 * build info label, an optional trademark label, and two menus bound to the scale and theme colour
 * children of the UI model. The icons are not components. resized sets their bounds, and paint
 * draws each one with the theme's Normal colour. resized stacks the rows upward from the bottom
 * with 6 px gaps, then centres the menus and picture in the space that remains. UrlButton replaces
 * the hyperlink look with centred text and a translucent highlight.
 */
#include "ui/editor/AboutPopup.h"

#include "QuorvelResources.h"
#include "resources/BuildIdentifier.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/UiIdentifiers.h"

namespace qvl
{
namespace
{
juce::String embeddedVersion()
{
    // The resource bytes are decoded as UTF-8 and all spaces, tabs and line breaks are removed, so
    // a trailing newline in the text never reaches the label.
    return juce::String::fromUTF8 (QuorvelResources::VERSION_txt, QuorvelResources::VERSION_txtSize).removeCharacters (" \t\r\n");
}
} // namespace

AboutPopup::AboutPopup (IComponentData& data)
    : productLogo (QuorvelResources::quorvel_logo_svg, false),
      leftSignature (QuorvelResources::signature_left_svg, false),
      rightSignature (QuorvelResources::signature_right_svg, false),
      makerLogo (QuorvelResources::maker_logo_svg, false),
      picture (QuorvelResources::emblem_svg, false),
      scaleMenu (data.getUiModel().getChildWithName (ui::scale)),
      themeColourMenu (data.getUiModel().getChildWithName (ui::themeColour))
{
    const auto uiModel = data.getUiModel();

    // The trademark label is added only for the VST3 wrapper; resized checks its visibility to
    // decide whether to reserve a row for it.
    if ((int) uiModel.getProperty (ui::wrapperType) == (int) juce::AudioProcessor::wrapperType_VST3)
    {
        trademarkLabel.setText ("VST is a registered trademark of Steinberg Media Technologies GmbH", juce::dontSendNotification);
        trademarkLabel.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (trademarkLabel);
    }

    // The fields are joined in this order: version, operating system, trimmed CPU model, build
    // identifier, wrapper description.
    infoLabel.setText (makeInfoLine (embeddedVersion(), juce::SystemStats::getOperatingSystemName(), juce::SystemStats::getCpuModel().trim(),
                                     QUORVEL_BUILD_IDENTIFIER, uiModel.getProperty (ui::wrapperTypeDesc).toString()),
                       juce::dontSendNotification);
    infoLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (infoLabel);
    addAndMakeVisible (link);
    addAndMakeVisible (scaleMenu);
    addAndMakeVisible (themeColourMenu);
}

AboutPopup::~AboutPopup() = default;

juce::String AboutPopup::getMakerLine()
{
    // CharPointer_UTF8 makes the escaped bytes read as UTF-8 rather than in the platform's narrow
    // encoding.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2026 ZuvoAudio"));
}

juce::String AboutPopup::makeInfoLine (const juce::String& version, const juce::String& operatingSystem, const juce::String& cpuModel,
                                       const juce::String& buildIdentifier, const juce::String& wrapperDescription)
{
    // An empty field still keeps its separators, so the number of fields shown stays the same.
    return juce::StringArray { version, operatingSystem, cpuModel, buildIdentifier, wrapperDescription }.joinIntoString (" / ");
}

void AboutPopup::resized()
{
    // Rows are taken from the bottom: info 30 px, trademark 30 px when shown, link 30 px,
    // signatures 80 px and logo 100 px, each followed by a 6 px gap. The menus and picture get
    // what is left above them.
    auto area = getLocalBounds().reduced (6);
    const auto w = area.getWidth();

    infoLabel.setBounds (area.removeFromBottom (30));
    area.removeFromBottom (6);

    if (trademarkLabel.isVisible())
    {
        trademarkLabel.setBounds (area.removeFromBottom (30));
        area.removeFromBottom (6);
    }

    // The link is 200 px wide and centred; the +6 adds back the margin that w, measured after the
    // reduction, leaves out.
    link.setBounds (area.removeFromBottom (30).withX ((w - 200) / 2 + 6).withWidth (200));
    area.removeFromBottom (6);

    const auto signatureRow = area.removeFromBottom (80);
    // The signature row is a centred 300 px block: left signature 50 px, maker logo 200 px, right
    // signature 50 px. The 20 px high signatures are centred in the 80 px row.
    const auto bx = (w - 300) / 2 + 6;
    const auto signatureY = signatureRow.getY() + (80 - 20) / 2;
    leftSignature.bounds = juce::Rectangle<int> (bx, signatureY, 50, 20).toFloat();
    makerLogo.bounds = juce::Rectangle<int> (bx + 50, signatureRow.getY(), 200, 80).toFloat();
    rightSignature.bounds = juce::Rectangle<int> (bx + 250, signatureY, 50, 20).toFloat();
    area.removeFromBottom (6);

    productLogo.bounds = area.removeFromBottom (100).withX (6).withWidth (w).toFloat();
    area.removeFromBottom (6);

    const auto x0 = (w - 500) / 2 + 6;
    // The 500×240 block of menus and picture is centred vertically in the remaining area; for
    // example, with 400 px left, y0 = 80 + 6 = 86.
    const auto y0 = (area.getHeight() - 240) / 2 + 6;
    scaleMenu.setBounds (x0, y0, 150, 240);
    picture.bounds = juce::Rectangle<int> (x0 + 150, y0, 200, 240).toFloat();
    themeColourMenu.setBounds (x0 + 350, y0, 150, 240);
}

void AboutPopup::paint (juce::Graphics& g)
{
    g.setColour (popupBackgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);

    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    // The icons are drawn after the background, in this order, all in the Normal theme colour.
    for (const auto* icon : { &productLogo, &leftSignature, &rightSignature, &makerLogo, &picture })
        icon->draw (g);
}

//==============================================================================
AboutPopup::UrlButton::UrlButton() : juce::HyperlinkButton ({}, juce::URL (makerAddress))
{
    setButtonText (getMakerLine());
}

AboutPopup::UrlButton::~UrlButton() = default;

void AboutPopup::UrlButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Pressing uses the MouseOver colour. Hovering alone adds a fill at alpha 0x40 behind the
    // text, in whichever colour was chosen.
    const auto colour = findComponentColour (*this, down ? ThemeColourId::MouseOver : ThemeColourId::Normal);

    if (highlighted)
    {
        g.setColour (colour.withAlpha ((juce::uint8) 0x40));
        g.fillRect (getLocalBounds());
    }

    g.setColour (colour);
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}
} // namespace qvl
