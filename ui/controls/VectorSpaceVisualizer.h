#pragma once

#include "ui/controls/EmphasisArea.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/models/ModulationsModel.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qvl
{
// One live view of a vector space: the grid with the voices' layout positions, or the
// transformed voices joined into a glowing polygon. Looks every 16 ms: a view whose voices moved
// repaints whole; otherwise only the flickering glow along the polygon's edges is repainted.
class VectorSpaceVisualizer : public juce::Component, private juce::Timer
{
public:
    VectorSpaceVisualizer (IComponentData& data, int vectorSpace, bool layoutView);
    ~VectorSpaceVisualizer() override;

    void paint (juce::Graphics& g) override;

    // A position −1..1 (clamped, +y up) in a view of the size, inset by 10 px on every side.
    static juce::Point<float> voicePoint (int width, int height, float x, float y);

    // Where the view draws its voices' dots now, in voice order.
    std::vector<juce::Point<float>> currentVoicePoints();

    size_t getVoiceCount() const noexcept { return voiceCount; }

    // Strips along the closed polygon's edges that hold everything its glow strokes can touch.
    static void addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area);

private:
    void timerCallback() override;
    void readVoicePoints (std::vector<juce::Point<float>>& into);
    void repaintGlow();
    void paintLayout (juce::Graphics& g);
    void paintVoices (juce::Graphics& g);

    IVectorSpaceAccess& vectorSpaceAccess;
    const bool layoutView;
    const int xSource;
    const int ySource;
    exl::ValueTreeCallbacks parameterValues;
    size_t voiceCount = 0;
    juce::Random random;

    // Reused every frame so that neither the timer nor paint allocates.
    std::vector<juce::Point<float>> framePoints;
    juce::Path outline;
    // The points the whole view shows now, and whether a partial repaint drew others.
    std::vector<juce::Point<float>> shownPoints;
    juce::RectangleList<int> glowArea;
    bool shownPointsStale = true;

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
