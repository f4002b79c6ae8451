#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace exl
{
// A picture that stays the same from frame to frame, drawn once into an image at the physical
// resolution it is shown at and copied pixel for pixel from then on. Drawn again when the
// scale, the area or the caller's key changes. The copy equals drawing the picture directly
// wherever the picture is a single layer over what lies below, or opaque.
class PixelCache
{
public:
    // Paints the picture of the area (the component's coordinates) through the cache; `draw`
    // paints it directly into the context it is given, in the same coordinates. A picture that
    // does not start on a physical pixel of the window is drawn directly.
    void paint (juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area, juce::int64 key,
                const std::function<void (juce::Graphics&)>& draw);

    void invalidate() noexcept { image = {}; }
    bool isEnabled() const noexcept { return enabled; }
    // Off, the picture is drawn directly every time (the reference the cache is checked against).
    void setEnabled (bool shouldUseCache) noexcept;

private:
    juce::Image image;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
    juce::int64 cachedKey = 0;
    juce::Point<int> cachedOrigin;
    bool enabled = true;
};
} // namespace exl
