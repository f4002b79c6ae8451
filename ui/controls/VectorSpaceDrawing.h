#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qvl
{
// How a vector-space view draws its frame: the layout's grid and faint dots, and the voices'
// dots joined into a glowing polygon, either stroke by stroke straight into a context, or in
// layers from shapes made once per frame, so that a frame redrawn in several rectangles does not
// stroke the polygon again for each. Both ways give the same pixels. Colours and size are the view's.
class VectorSpaceDrawing
{
public:
    explicit VectorSpaceDrawing (const juce::Component& view);

    void paintLayout (juce::Graphics& g, const std::vector<juce::Point<float>>& points) const;
    // `jitter` widens the two outer glows: drawn once a frame, so that every part of the view
    // painted for one frame shows the same strokes.
    void paintVoices (juce::Graphics& g, const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter);

    // The voices' picture in layers, back to front: the dots, the fill, the outline, the five glows.
    enum Layer { dotsLayer, fillLayer, outlineLayer, firstGlowLayer, lastGlowLayer = firstGlowLayer + 4 };
    // The first layer that flickers: a frame of still voices can be kept up to it.
    static constexpr int flickeringLayer = lastGlowLayer - 1;
    // Makes the shapes of a frame at a physical scale; only what differs from the last frame's.
    void prepareLayers (const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter, float scale);
    // The layers `first` to `last` of the prepared frame; `within` bounds the clip, in the view's
    // coordinates, to leave out what cannot reach it.
    void paintLayers (juce::Graphics& g, int first, int last, juce::Rectangle<float> within);

private:
    bool nearOutline (juce::Rectangle<float> area) const;
    void fillDots (juce::Graphics& g, juce::Rectangle<float> within);

    const juce::Component& view;
    // Reused from frame to frame.
    juce::Path outline;
    // The prepared frame's polygon, then its outline and glows as the outlines of their strokes.
    std::array<juce::Path, 2 + lastGlowLayer - firstGlowLayer + 1> shapes;
    std::vector<juce::Point<float>> shapesPoints;
    juce::Path dotsPath;
    std::vector<juce::Rectangle<int>> dotsReach;
    std::array<float, 2> shapesJitter { -1.0f, -1.0f };
    float shapesScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceDrawing)
};
} // namespace qvl
