#pragma once

#include "ui/toolkit/ParameterHandler.h"
#include "ui/toolkit/VisualizerBases.h"

namespace qvl
{
class IComponentData;

// The voice count as two rows of eight dots: the lit ones are the count, a click sets the
// count to the dot's number, the wheel steps it, and the pointer previews faintly.
class VoiceCountSlider : public exl::SliderVisualizerBase
{
public:
    explicit VoiceCountSlider (IComponentData& data);
    ~VoiceCountSlider() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paintSlider (juce::Graphics& g, float value) override;

    static constexpr int dotCount = 16;
    static constexpr float dotSize = 10.0f;

    juce::Rectangle<float> getCell (int index) const;
    juce::Rectangle<float> getDot (int index) const;
    int getHoverIndex() const noexcept { return hoverIndex; }

private:
    int dotAt (juce::Point<float> position) const;

    exl::ParameterHandler gesture;
    int hoverIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (VoiceCountSlider)
};
} // namespace qvl
