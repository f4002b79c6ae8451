#pragma once

#include "ui/controls/EmphasisArea.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/models/ModulationsModel.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qvl
{
// One live view of a vector space: the grid with the voices' layout positions, or the
// transformed voices joined into a glowing polygon. Looks every 16 ms and repaints only where
// the picture changed: where the voices' dots, the polygon and its glow were and are now, and,
// between frames of still voices, the strips along the polygon where its outer glow flickers.
// A voice that moved less than a quarter of a physical pixel is not a change.
class VectorSpaceVisualizer : public juce::Component, private juce::Timer
{
public:
    VectorSpaceVisualizer (IComponentData& data, int vectorSpace, bool layoutView);
    ~VectorSpaceVisualizer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A position −1..1 (clamped, +y up) in a view of the size, inset by 10 px on every side.
    static juce::Point<float> voicePoint (int width, int height, float x, float y);

    // Where the voices' positions put the dots now, in voice order.
    std::vector<juce::Point<float>> currentVoicePoints();
    // Where the view draws them: the positions it last took as a change.
    const std::vector<juce::Point<float>>& shownVoicePoints() const noexcept { return shownPoints; }

    size_t getVoiceCount() const noexcept { return voiceCount; }

    // Strips along the closed polygon's edges that hold everything its glow strokes can touch.
    static void addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area);
    // Everything the picture can change in while its points move from one place to the other
    // (the same number of them): the strips swept by each edge, and the dots at both ends.
    static void addSweptArea (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to,
                              juce::RectangleList<int>& area);
    // The area in whole cells of a grid over the bounds, as few rectangles as rows of cells
    // allow: fewer, larger regions for the window to paint and copy.
    static juce::RectangleList<int> inCells (const juce::RectangleList<int>& area, juce::Rectangle<int> bounds);

    // Off, every look repaints the whole view and takes the positions as they are: the way the
    // view was drawn before partial repaints, which tests compare against.
    void setPartialRepaints (bool shouldRepaintPartially) noexcept { partialRepaints = shouldRepaintPartially; }
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }
    // One look, as the timer takes it.
    void look() { timerCallback(); }

private:
    void timerCallback() override;
    void readVoicePoints (std::vector<juce::Point<float>>& into);
    bool movedVisibly (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to) const;
    void repaintArea (const juce::RectangleList<int>& area);
    void paintLayout (juce::Graphics& g);
    void paintVoices (juce::Graphics& g);

    IVectorSpaceAccess& vectorSpaceAccess;
    const bool layoutView;
    const int xSource;
    const int ySource;
    exl::ValueTreeCallbacks parameterValues;
    size_t voiceCount = 0;
    juce::Random random;

    // Reused from frame to frame.
    std::vector<juce::Point<float>> framePoints;
    juce::Path outline;
    juce::RectangleList<int> changedArea;
    // The frame every paint draws: the points and the outer glow strokes' jitter.
    std::vector<juce::Point<float>> shownPoints;
    std::array<float, 2> glowJitter { 0.0f, 0.0f };
    bool wholeRepaintNeeded = true;
    bool partialRepaints = true;

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceVisualizer)
};

// The two views of a vector space stacked in one square, with the bars that stand for its X
// and Y outputs as modulation sources. Its owner adds the parts, back to front: the X bar,
// the Y bar, the layout view, the voices view.
class VectorSpaceVisualizerPair
{
public:
    VectorSpaceVisualizerPair (IComponentData& data, int vectorSpace);
    ~VectorSpaceVisualizerPair();

    // Consumes the area: the views get its centred square, the bars lie along its left and
    // bottom edges 15 px in, leaving 40 px at both ends.
    void layout (juce::Rectangle<int>& area);

    VectorSpaceVisualizer layoutVisualizer;
    VectorSpaceVisualizer voicesVisualizer;
    EmphasisArea xEmphasisArea;
    EmphasisArea yEmphasisArea;
    ModulationsModel::State modulationsState;
    ModulationsModel::MouseListener xHoverListener;
    ModulationsModel::MouseListener yHoverListener;

private:
    const int xSource;
    const int ySource;

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceVisualizerPair)
};
} // namespace qvl
