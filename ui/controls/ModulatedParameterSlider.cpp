/*
 * Builds one knob group. Effect parameters get an OtherDspSlider and a poly ring; others get a
 * TerminalSlider and a mono ring. Entering the knob opens a ModulationEditorPopup through the
 * nearest popup host and writes the parameter's id into the UI model's hovered-parameter property.
 * Every group listens to that property and destroys its own popup when another id arrives.
 */
#include "ui/controls/ModulatedParameterSlider.h"

#include "ui/controls/ModulationEditorPopup.h"
#include "ui/controls/ModulationRings.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/models/UiIdentifiers.h"

namespace qvl
{
ModulatedParameterSlider::ModulatedParameterSlider (IComponentData& componentData, const ParameterId& parameterId)
    : isEffectParameter (parameterId.group == "Effect"),
      data (componentData),
      id (parameterId),
      uiModelCallbacks (componentData.getUiModel())
{
    if (isEffectParameter)
    {
        slider = std::make_unique<OtherDspSlider> (data, id.toIdentifier());
        visualizer = std::make_unique<PolyModulationVisualizer> (data, id);
    }
    else
    {
        slider = std::make_unique<TerminalSlider> (data, id.toIdentifier());
        visualizer = std::make_unique<MonoModulationVisualizer> (data, id);
    }
    visualizer->setInterceptsMouseClicks (false, false);

    slider->getProperties().set (juce::Identifier (modulationsOverlayParameter), id.toString());

    mouseHover = std::make_unique<exl::MouseHoverListener> (*slider);
    mouseHover->onHover = [this] (bool isOver) { hovered (isOver); };

    uiModelCallbacks.addCallback (ui::hoveredParameter, [this] (const juce::var& v) { hoveredParameterChanged (v.toString()); }, false);
}

ModulatedParameterSlider::~ModulatedParameterSlider()
{
    // The popup goes out of sight at once; its host deletes it on the next message.
    if (popupClient.exists())
        if (auto* host = dynamic_cast<exl::PopupHost*> (popupClient.host))
            if (auto* content = host->getContent (popupClient.id))
                content->setVisible (false);
    popupClient.destroy();
    // Freed here so that onHover cannot call into this group while its members are torn down.
    mouseHover.reset();
}

void ModulatedParameterSlider::addToParent (juce::Component& parent)
{
    if (visualizer != nullptr)
        parent.addAndMakeVisible (*visualizer);
    if (slider != nullptr)
        parent.addAndMakeVisible (*slider);
}

void ModulatedParameterSlider::setBounds (juce::Rectangle<int> area)
{
    if (visualizer != nullptr)
        visualizer->setBounds (area);

    // The knob is inset inside the ring, e.g. a 60×60 area gives a 46×46 effect knob at (7,7), or
    // a 50×50 one at (5,5) otherwise; jmax keeps tiny areas from going negative.
    const auto d = isEffectParameter ? 7 : 5;
    if (slider != nullptr)
        slider->setBounds (area.getX() + d, area.getY() + d, juce::jmax (0, area.getWidth() - 2 * d), juce::jmax (0, area.getHeight() - 2 * d));
}

void ModulatedParameterSlider::addMouseListener (juce::MouseListener& listener)
{
    // Removing first means a repeated call leaves the listener registered once per part.
    for (auto* part : { static_cast<juce::Component*> (slider.get()), visualizer.get() })
        if (part != nullptr)
        {
            part->removeMouseListener (&listener);
            part->addMouseListener (&listener, true);
        }
}

void ModulatedParameterSlider::findHost()
{
    // Looked up lazily, once the knob sits in a hierarchy, and kept once found.
    if (popupClient.host == nullptr && slider != nullptr)
        popupClient.host = exl::findPopupHost (slider.get());
}

void ModulatedParameterSlider::hovered (bool isOver)
{
    if (slider == nullptr)
        return;
    findHost();
    if (! isOver)
        return;

    // Only opens when this group has no live popup; re-entering the knob just rewrites the hovered
    // parameter.
    if (popupClient.host != nullptr && ! popupClient.exists())
    {
        popupClient.id = popupClient.host->createPopup();
        popupClient.setRelativeComponent (*slider, false);
        auto content = std::make_unique<ModulationEditorPopup> (data, *slider, id, *popupClient.host, popupClient.id);
        const auto n = content->getNumAmounts();
        // Width is 35 px per amount plus 12, e.g. three amounts give 117; the extra height holds
        // the strip, and for non-effect knobs the value label as well.
        popupClient.setSize (35 * n + 12, slider->getHeight() + (isEffectParameter ? 72 : 144));
        popupClient.setAlignment (isEffectParameter ? exl::PopupAlignment::BottomAligned : exl::PopupAlignment::Centred);
        popupClient.setContentComponent (std::move (content));
        popupClient.setCloseCondition (exl::PopupCloseCondition::MouseLeave);
        popupClient.show();
    }

    // Written after opening, so every other group sees a new id and closes its popup.
    data.getUiModel().setProperty (ui::hoveredParameter, id.toString(), nullptr);
}

void ModulatedParameterSlider::hoveredParameterChanged (const juce::String& hoveredId)
{
    if (slider == nullptr)
        return;
    findHost();
    // An id of 0 means no popup was opened or it is already known gone.
    if (popupClient.host == nullptr || popupClient.id == 0)
        return;

    // The popup can close itself through the host, so a stale id is cleared rather than destroyed
    // again.
    if (! popupClient.host->exists (popupClient.id))
        popupClient.id = 0;
    else if (hoveredId != id.toString() && id.toString().isNotEmpty())
        popupClient.destroy();
}
} // namespace qvl
