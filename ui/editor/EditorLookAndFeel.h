#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvl
{
// The look-and-feel each editor owns. It draws what JUCE's V4 draws, but for a label's outline
// in a transparent colour: JUCE strokes it all the same (a transparent background it already
// skips), and on the LFO titles, repainted with the moving trace behind them on every frame,
// that stroke cost as much as the text.
class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics& g, juce::Label& label) override;
};
} // namespace qvl
