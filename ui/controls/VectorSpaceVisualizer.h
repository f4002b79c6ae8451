#pragma once

#include "ui/controls/KeptPictures.h"
#include "ui/controls/VectorSpaceDrawing.h"
#include "ui/editor/ComponentData.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace qvl
{
// One live view of a vector space: the grid with the voices' layout positions, or the
// transformed voices joined into a glowing polygon. Looks every 16 ms and repaints only where
// the picture changed: where the voices' dots, the polygon and its glow were and are now, and,
// between frames of still voices, the strips along the polygon where its outer glow flickers.
// A voice that moved less than a quarter of a physical pixel is not a change.
//
// With kept pictures on (the voices view of a pair), the view is opaque and paints from the
// pictures it keeps (KeptPictures) where its corner lies on a whole physical pixel.
class VectorSpaceVisualizer : public juce::Component, private juce::Timer
{
public:
    VectorSpaceVisualizer (IComponentData& data, int vectorSpace, bool layoutView);
    ~VectorSpaceVisualizer() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // A position −1..1 (clamped, +y up) in a view of the size, inset by 10 px on every side.
    static juce::Point<float> voicePoint (int width, int height, float x, float y);
    // The poly sources of a vector space's X and Y outputs.
    static int xSourceOf (int vectorSpace) noexcept { return vectorSpace >= 1 && vectorSpace <= 3 ? 2 * (vectorSpace - 1) : 0; }
    static int ySourceOf (int vectorSpace) noexcept { return vectorSpace >= 1 && vectorSpace <= 3 ? 2 * (vectorSpace - 1) + 1 : 1; }

    // Where the voices' positions put the dots now, in voice order.
    std::vector<juce::Point<float>> currentVoicePoints();
    // Where the view draws them: the positions it last took as a change.
    const std::vector<juce::Point<float>>& shownVoicePoints() const noexcept { return shownPoints; }

    size_t getVoiceCount() const noexcept { return voiceCount; }

    // Off, every look repaints the whole view and takes the positions as they are: the way the
    // view was drawn before partial repaints, which tests compare against.
    void setPartialRepaints (bool shouldRepaintPartially) noexcept { partialRepaints = shouldRepaintPartially; }
    // Off, the view draws directly over what lies beneath it, every time: the way it was drawn
    // before pictures were kept, which tests compare against.
    void setKeptPictures (bool shouldKeepPictures);
    // The siblings beneath the view whose pictures it keeps: each tells it when theirs changes
    // (beneathChanged). While any other sibling lies beneath it, it draws what lies beneath directly.
    void setKeptBeneath (std::vector<const juce::Component*> siblings) { pictures.setBeneath (std::move (siblings)); }
    // What lies beneath the view changed in a way its position, size and colours do not show.
    void beneathChanged() noexcept { pictures.beneathChanged(); }
    // Called when the view asks to repaint: the picture of a view above it changes with it.
    std::function<void()> onRepaintAsked;
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }
    // One look, as the timer takes it.
    void look() { timerCallback(); }

private:
    void timerCallback() override;
    void readVoicePoints (std::vector<juce::Point<float>>& into);
    bool movedVisibly (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to) const;
    void repaintArea (const juce::RectangleList<int>& cells);

    IVectorSpaceAccess& vectorSpaceAccess;
    const bool layoutView;
    const int xSource;
    const int ySource;
    exl::ValueTreeCallbacks parameterValues;
    size_t voiceCount = 0;
    juce::Random random;

    // Reused from frame to frame.
    std::vector<juce::Point<float>> framePoints;
    // The frame every paint draws: the points and the outer glow strokes' jitter.
    std::vector<juce::Point<float>> shownPoints;
    std::array<float, 2> glowJitter { 0.0f, 0.0f };
    bool wholeRepaintNeeded = true;
    bool partialRepaints = true;
    int stillTicks = 0;

    VectorSpaceDrawing drawing { *this };
    bool keptPictures = false;
    KeptPictures pictures { *this, drawing };

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceVisualizer)
};
} // namespace qvl
