#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvl
{
// The translucent highlight over a modulation source's control while its modulations are
// shown. Its owner sets `emphasised` and repaints it.
class EmphasisArea : public juce::Component
{
public:
    EmphasisArea() = default;
    ~EmphasisArea() override;

    void paint (juce::Graphics& g) override;

    bool emphasised = false;
};
} // namespace qvl
