/*
 * Builds the popup from the parameter values model: one amount knob per child type under the
 * modulated parameter's node, each with a tooltip naming source, group and base, plus a value
 * label for non-effect parameters. It follows its anchor knob through a weak reference and a
 * component listener. Pointer moves decide closing: leaving the anchor's band upward or downward
 * closes at once, straying sideways closes after 250 ms, and coming back cancels. Closing always
 * goes through the host by id.
 */
#include "ui/controls/ModulationEditorPopup.h"

#include "ui/controls/ModulationTags.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

namespace qvl
{
juce::String ModulationEditorPopup::shortSourceName (const juce::String& source)
{
    // Every other character, lowercase included, is dropped; a source with none of these gives an
    // empty label.
    return source.retainCharacters ("LMV0123456789XY");
}

ModulationEditorPopup::AmountKnob::AmountKnob (IComponentData& data, const juce::Identifier& amountId)
    : slider (data, amountId)
{
    // True lets sourceHover hear events over the slider's children too.
    slider.addMouseListener (&slider.sourceHover, true);
    sourceLabel.setText (shortSourceName (parseParameterId (amountId.toString()).source), juce::dontSendNotification);
    sourceLabel.setJustificationType (juce::Justification::centred);
}

ModulationEditorPopup::SliderLabelPopup::SliderLabelPopup (IComponentData& data, const juce::Identifier& modulatedId)
    : label (data, modulatedId)
{
    addAndMakeVisible (label);
    setInterceptsMouseClicks (false, false);
}

void ModulationEditorPopup::SliderLabelPopup::paint (juce::Graphics& g)
{
    g.setColour (popupBackgroundColour);
    // The bottom 10 px stay unpainted.
    g.fillRoundedRectangle (getLocalBounds().withHeight (juce::jmax (getHeight() - 10, 0)).toFloat(), 5.0f);
}

void ModulationEditorPopup::SliderLabelPopup::resized()
{
    label.setBounds (getLocalBounds().withHeight (juce::jmax (getHeight() - 10, 0)));
}

ModulationEditorPopup::ModulationEditorPopup (IComponentData& data, juce::Component& anchorKnob, const ParameterId& id,
                                              exl::IPopupHost& popupHost, int ownId)
    : anchor (&anchorKnob),
      parameterId (id),
      host (popupHost),
      popupId (ownId),
      tooltips (data)
{
    setName (id.toString());
    // Lets componentBeingDeleted stop the close timer and drop the anchor when the knob goes.
    anchorKnob.addComponentListener (this);

    for (const auto& amountId : getChildTypeNames (data.getParameterValuesModel().getChildWithName (id.toIdentifier())))
    {
        auto amount = std::make_unique<AmountKnob> (data, juce::Identifier (amountId));
        addAndMakeVisible (amount->slider);
        addAndMakeVisible (amount->sourceLabel);

        const auto parts = parseParameterId (amountId);
        tooltips.add (amount->slider, toDisplayName (parts.source) + " Modulation Amount For " + toDisplayName (parts.group) + " "
                                          + toDisplayName (parts.base));
        amountSliders.push_back (std::move (amount));
    }

    if (id.group != "Effect")
    {
        labelPopup = std::make_unique<SliderLabelPopup> (data, id.toIdentifier());
        addAndMakeVisible (*labelPopup);
    }
}

ModulationEditorPopup::~ModulationEditorPopup()
{
    stopTimer();
    // The anchor may already be gone, leaving the weak reference null.
    if (auto* knob = anchor.get())
        knob->removeComponentListener (this);
    for (auto& amount : amountSliders)
        amount->slider.removeMouseListener (&amount->slider.sourceHover);
}

juce::Rectangle<int> ModulationEditorPopup::anchorArea() const
{
    if (anchor == nullptr)
        return {};
    // The anchor's bounds in this popup's coordinates, taken fresh each time so they follow moves.
    return getLocalArea (anchor.get(), anchor->getLocalBounds());
}

void ModulationEditorPopup::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The strip is at most 72 px tall; the rest holds the label. E.g. h 204 gives rowH 72 and rest
    // 132, and a non-effect strip starts at y 138.
    const auto rowH = juce::jmin (h, 72);
    const auto rest = h - rowH;
    const auto effect = parameterId.group == "Effect";

    const auto stripW = juce::jmax (w - 12, 0);
    const auto stripH = juce::jmax (rowH - 12, 0);
    const auto n = (int) amountSliders.size();
    // Columns share the strip evenly, e.g. 3 knobs on 105 px get 35 each; a single knob takes the
    // whole strip.
    const auto column = n >= 2 ? stripW / n : stripW;
    auto x = 6;
    const auto y = effect ? 6 : rest + 6;

    for (auto& amount : amountSliders)
    {
        // Clipping at the strip's right edge (6 + stripW) keeps the last column inside the margin.
        const auto width = juce::jmin (column, juce::jmax (0, 6 + stripW - x));
        amount->slider.setBounds (x, y, width, stripH / 2);
        amount->sourceLabel.setBounds (x, y + stripH / 2, width, stripH - stripH / 2);
        x += width;
    }

    if (labelPopup != nullptr)
    {
        const auto l = juce::jmin (rest, 40);
        const auto ax = anchor != nullptr ? anchorArea().getX() + anchorArea().getWidth() / 2 : 0;
        // The label is 200 px wide, centred on the anchor and clamped inside the popup; its bottom
        // sits at min(rest, 72), e.g. rest 132 and l 40 put it at y 32.
        labelPopup->setBounds (juce::jlimit (0, juce::jmax (w, 200) - 200, ax - 100), juce::jlimit (0, juce::jmax (h - l, 0), juce::jmin (rest, 72) - l),
                               juce::jmin (w, 200), juce::jmin (h, l));
    }
}

void ModulationEditorPopup::paint (juce::Graphics& g)
{
    juce::Rectangle<int> area;
    // The background covers only the knobs and labels, 6 px beyond them; the rest stays
    // transparent.
    for (auto& amount : amountSliders)
        area = area.getUnion (amount->slider.getBounds()).getUnion (amount->sourceLabel.getBounds());

    g.setColour (popupBackgroundColour);
    g.fillRoundedRectangle (area.expanded (6).toFloat(), 5.0f);
}

bool ModulationEditorPopup::hitTest (int x, int y)
{
    // Returning false over the anchor lets the pointer reach the knob beneath the popup.
    return anchor == nullptr || ! anchorArea().contains (x, y);
}

void ModulationEditorPopup::mouseMove (const juce::MouseEvent& e)
{
    if (anchor == nullptr)
    {
        stopTimer();
        return;
    }

    const auto a = anchorArea();
    const auto p = e.getEventRelativeTo (this).position;

    // Outside the anchor's band ±6 px vertically, the popup closes at once. Inside the band,
    // within the anchor's width ±6 stops the timer, and further sideways starts a 250 ms close.
    // E.g. for an anchor spanning y 40..80, y 30 closes and y 50 off to the side waits.
    if (p.y < (float) (a.getY() - 6) || p.y >= (float) (a.getBottom() + 6))
        close();
    else if (p.x >= (float) (a.getX() - 6) && p.x < (float) (a.getRight() + 6))
        stopTimer();
    else if (! isTimerRunning())
        startTimer (250);
}

void ModulationEditorPopup::mouseExit (const juce::MouseEvent&)
{
    stopTimer();
}

void ModulationEditorPopup::componentBeingDeleted (juce::Component& component)
{
    // Nothing is left to close against; the control that goes removes the popup itself.
    stopTimer();
    component.removeComponentListener (this);
    anchor = nullptr;
}

void ModulationEditorPopup::timerCallback()
{
    stopTimer();
    // The anchor went while the timer ran: its control has already closed the popup.
    if (anchor != nullptr)
        close();
}

void ModulationEditorPopup::close()
{
    stopTimer();
    // The host may already have removed the popup, so an id is never destroyed twice.
    if (host.exists (popupId))
        host.destroyPopup (popupId);
}
} // namespace qvl
