#pragma once

#include "ui/editor/ClickMenu.h"
#include "ui/toolkit/DragArea.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/VisualizerBases.h"

namespace exl
{
class Parameter;
}

namespace qvl
{
class IComponentData;

// The angles of every knob and ring, clockwise from straight up: 0 at the lower left, 0.5
// straight up, 1 at the lower right.
extern const juce::NormalisableRange<float> rotaryAngleRange;

// A rotary knob over one parameter: drag, wheel, middle-click reset and a right-click menu
// (Reset, Copy, Paste, Remove Modulations). It draws the value it reads from the
// parameter-values tree; subclasses supply the drawing.
class Slider : public exl::SliderVisualizerBase
{
public:
    enum MenuItem
    {
        reset = 1,
        copy = 2,
        paste = 3,
        removeModulations = 4
    };

    ~Slider() override;

    ClickMenu& getClickMenu() noexcept { return clickMenu; }
    exl::Parameter* getParameter() const noexcept { return parameter; }

    // What a menu pick does; also reachable without the menu.
    void performMenuAction (int itemId);

    // The normalised value a pasted text gives, or nothing for a text that must change
    // nothing (a number that is not finite).
    static std::optional<float> parsePastedValue (const juce::String& text);

protected:
    Slider (IComponentData& data, const juce::Identifier& parameterId);

private:
    IComponentData& data;
    exl::Parameter* parameter;
    juce::String base, group, source;
    exl::ParameterSliderListener<exl::RotaryParameterDragHandler<3>> dragListener;
    exl::MouseEventRepaint mouseRepaint;
    ClickMenu clickMenu;

    JUCE_DECLARE_NON_COPYABLE (Slider)
};
} // namespace qvl
