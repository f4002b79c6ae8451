#pragma once

#include "ui/toolkit/ChoiceSelector.h"

namespace qvl
{
// The options of an effect's choice parameter (Order) as rounded buttons 6 px apart: the
// selected one filled, the hovered one faintly, all in the selector's state colour.
class ChoiceSelector : public exl::ChoiceSelector
{
public:
    explicit ChoiceSelector (juce::RangedAudioParameter* parameter);
    ~ChoiceSelector() override;

    void paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                      bool mouseOver, bool selected) override;
};
} // namespace qvl
