/*
 * Builds the macro knob, with an emphasis area behind its ring. A knob with a source also gets a
 * state callback that lights the area while its modulations are shown, and a hover listener that
 * reports it to the modulations model.
 */
#include "ui/controls/MacroSlider.h"

#include "ui/controls/ModulationTags.h"
#include "ui/controls/TerminalSlider.h"
#include "ui/editor/ComponentData.h"

namespace qvl
{
MacroSlider::MacroSlider (IComponentData& data, const juce::Identifier& parameterId)
    : Slider (data, parameterId),
      modulationsState (data.getModulationsModel())
{
    addAndMakeVisible (emphasisArea);
    // Clicks pass through the area to the slider itself.
    emphasisArea.setInterceptsMouseClicks (false, false);
    emphasisArea.toBack();
}

MacroSlider::MacroSlider (IComponentData& data, const juce::Identifier& parameterId, MonoModulatorId modulator)
    : MacroSlider (data, parameterId)
{
    modulationsState.onChange = [this, modulator]
    {
        emphasisArea.emphasised = modulationsState.isShown (modulator);
        emphasisArea.repaint();
    };
    tagModulatorComponent (emphasisArea, modulator);

    hoverListener = std::make_unique<ModulationsModel::MouseListener> (data.getModulationsModel(), modulator);
    // True also covers the slider's children, so hovering anywhere over the knob counts.
    addMouseListener (hoverListener.get(), true);
}

MacroSlider::~MacroSlider()
{
    // The listener comes off before it is freed, and clearing onChange keeps a late state change
    // from reaching a half-destroyed knob.
    if (hoverListener != nullptr)
        removeMouseListener (hoverListener.get());
    hoverListener.reset();
    modulationsState.onChange = nullptr;
}

void MacroSlider::resized()
{
    emphasisArea.setBounds (getLocalBounds());
}

void MacroSlider::paintSlider (juce::Graphics& g, float value)
{
    paintRingKnob (g, *this, value, 0.2f);
}
} // namespace qvl
