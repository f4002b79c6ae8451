#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace exl
{
// Paints a component with many children in horizontal bands, one band per group of rows that
// asked to be repainted since the last paint. JUCE visits every child whose bounds meet the
// clip's bounds and copies the clip's whole list of rectangles for each: with moving parts at
// the top and the bottom of a window, every child in between is visited on every frame with
// every rectangle of the region. A band visits only the children in its rows, with only its own
// rectangles. The bands tile the component, so each pixel is painted once, as before; a band's
// edges run along rows where no repainted rectangle lies, or along a rectangle's own edge.
class BandedPainting : public juce::CachedComponentImage
{
public:
    explicit BandedPainting (juce::Component& owner);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override {}

    // Off, the component is painted in one pass (the reference the bands are checked against).
    void setEnabled (bool shouldPaintInBands) noexcept { enabled = shouldPaintInBands; }
    bool isEnabled() const noexcept { return enabled; }
    // How many bands the last paint took (1 when it painted in one pass).
    int getLastPasses() const noexcept { return lastPasses; }

private:
    void addRows (juce::Range<int> rows);

    juce::Component& owner;
    static constexpr size_t maxBands = 12;
    std::array<juce::Range<int>, maxBands> bands;
    size_t numBands = 0;
    bool enabled = true;
    int lastPasses = 0;
};
} // namespace exl
