/*
 * Builds the rotary knob's right-click menu from the parameter's parsed identifier and carries out
 * its actions on the parameter or, for Remove Modulations, on the modulation-amount parameters
 * that share its base and group. The constructor decides which items appear and how the popup is
 * aligned. performMenuAction works through the parameter pointer and component data fetched at
 * construction. Each write is wrapped in a begin/end change gesture, so the host sees each action
 * as one edit.
 */
#include "ui/controls/Slider.h"

#include "parameters/NumberText.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterId.h"
#include "ui/editor/ComponentData.h"

#include <cmath>

namespace qvl
{
// Spans ±0.8π radians: 0 maps to -0.8π, 0.5 to 0 and 1 to 0.8π, leaving a 0.4π gap at the bottom.
const juce::NormalisableRange<float> rotaryAngleRange (-0.8f * juce::MathConstants<float>::pi,
                                                       0.8f * juce::MathConstants<float>::pi);

namespace
{
// Sets the parameter to its default inside its own begin/end gesture, so each reset is a separate
// edit for the host.
void resetInOwnGesture (juce::RangedAudioParameter& parameter)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getDefaultValue());
    parameter.endChangeGesture();
}
} // namespace

Slider::Slider (IComponentData& componentData, const juce::Identifier& parameterId)
    : exl::SliderVisualizerBase (componentData.getParameterValuesModel(), parameterId),
      data (componentData),
      parameter (componentData.getParameter (parameterId)),
      dragListener (*this, parameter),
      mouseRepaint (*this),
      clickMenu (this, ClickMenu::Type::RightButton)
{
    clickMenu.addItem (reset, "Reset");
    clickMenu.addItem (copy, "Copy");
    clickMenu.addItem (paste, "Paste");

    const auto text = parameterId.toString();
    const auto id = parseParameterId (text);
    base = id.base;
    group = id.group;
    source = id.source;

    // Only a plain target identifier (base and group, no source) that is not a macro gets the
    // item, because that action builds amount identifiers from base and group.
    if (base.isNotEmpty() && group.isNotEmpty() && source.isEmpty() && ! text.contains ("Macro"))
        clickMenu.addItem (removeModulations, "Remove Modulations");

    if (group == "Effect")
        clickMenu.alignment = exl::PopupAlignment::Above;

    clickMenu.onSelect = [this] (int itemId) { performMenuAction (itemId); };
}

Slider::~Slider() = default;

std::optional<float> Slider::parsePastedValue (const juce::String& text)
{
    // A text that does not read as a finite number gives nothing; a finite one is clamped, so a
    // text reading 1.7 pastes 1.0 and -3 pastes 0.0.
    const auto number = exl::readNumberText (text);
    if (! std::isfinite (number))
        return {};
    return juce::jlimit (0.0f, 1.0f, static_cast<float> (number));
}

void Slider::performMenuAction (int itemId)
{
    // A slider whose identifier matched no parameter ignores every item.
    if (parameter == nullptr)
        return;

    switch (itemId)
    {
        case reset:
            resetInOwnGesture (*parameter);
            break;

        case copy:
            // Copies the normalised 0..1 value, the same scale that paste writes back.
            juce::SystemClipboard::copyTextToClipboard (juce::String ((double) parameter->getValue()));
            break;

        case paste:
            if (const auto value = parsePastedValue (juce::SystemClipboard::getTextFromClipboard()))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (*value);
                parameter->endChangeGesture();
            }
            break;

        case removeModulations:
        {
            const auto effect = group == "Effect";
            // Effect targets are swept over the poly modulator list and all others over the mono
            // list; an amount identifier with no matching parameter is skipped.
            const auto* names = effect ? polyModulatorNames : monoModulatorNames;
            const auto count = effect ? numPolyModulators : numMonoModulators;

            for (int i = 0; i < count; ++i)
                if (auto* amount = data.getParameter (ParameterId { base, group, names[i].name }.toIdentifier()))
                    resetInOwnGesture (*amount);
            break;
        }

        default:
            break;
    }
}
} // namespace qvl
