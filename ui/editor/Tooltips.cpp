/*
 * Shows tooltip text through the UI model. Tooltips adds itself as a mouse listener to each
 * registered component, keyed by address with a safe pointer. On enter it writes that component's
 * text to the model's tooltip property, and on exit it writes an empty string. TooltipComponent
 * follows the property: a non-empty text appears at once, while an empty one starts a timer that
 * clears the label after clearDelayMs.
 */
#include "ui/editor/Tooltips.h"

#include "ui/editor/ComponentData.h"
#include "ui/editor/models/UiIdentifiers.h"

namespace qvl
{
Tooltips::Tooltips (IComponentData& data) : uiModel (data.getUiModel())
{
}

Tooltips::~Tooltips()
{
    // Only components still alive are told to drop this listener, and destroyed ones are skipped
    // through their null safe pointers.
    for (auto& [address, entry] : texts)
        if (auto* component = entry.first.getComponent())
            component->removeMouseListener (this);
}

void Tooltips::add (juce::Component& component, juce::String text)
{
    auto found = texts.find (&component);

    // An address reused by a new component after the old one died counts as new.
    if (found != texts.end() && found->second.first.getComponent() == &component)
    {
        // Only the text is replaced, so the listener is never added to the same component twice.
        found->second.second = std::move (text);
        return;
    }

    // With false, only events on this component itself arrive, so eventComponent is the registered
    // component.
    component.addMouseListener (this, false);
    // operator[] overwrites any stale entry left at this address by a component that has since
    // died.
    texts[&component] = { juce::Component::SafePointer<juce::Component> (&component), std::move (text) };
}

void Tooltips::add (juce::Component* component, const juce::String& text)
{
    if (component != nullptr)
        add (*component, text);
}

void Tooltips::mouseEnter (const juce::MouseEvent& e)
{
    const auto found = texts.find (e.eventComponent);
    // A stale entry whose component died, and whose address is now used by an unregistered one,
    // shows nothing.
    if (found != texts.end() && found->second.first.getComponent() == e.eventComponent)
        uiModel.setProperty (ui::tooltip, found->second.second, nullptr);
}

void Tooltips::mouseExit (const juce::MouseEvent&)
{
    uiModel.setProperty (ui::tooltip, juce::String(), nullptr);
}

//==============================================================================
TooltipComponent::TooltipComponent (IComponentData& data) : uiModelCallbacks (data.getUiModel())
{
    label.setJustificationType (juce::Justification::centred);

    uiModelCallbacks.addCallback (
        ui::tooltip,
        [this] (const juce::var& value)
        {
            // Cancels any pending clear, so a text that arrives within the delay is not wiped by
            // the earlier empty one.
            stopTimer();
            const auto text = value.toString();

            if (text.isNotEmpty())
                label.setText (text, juce::dontSendNotification);
            else
                startTimer (clearDelayMs);
        },
        true);
}

TooltipComponent::~TooltipComponent()
{
    stopTimer();
}

void TooltipComponent::timerCallback()
{
    label.setText ({}, juce::dontSendNotification);
    // Stops after one clear, so the timer does not keep firing while the label stays empty.
    stopTimer();
}
} // namespace qvl
