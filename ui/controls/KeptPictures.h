#pragma once

#include "ui/controls/VectorSpaceDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace qvl
{
// The pictures an opaque vector-space view keeps, so that a paint draws only what changed: what
// lies beneath it (the editor's background, the bars, the layout view), the frame it shows and,
// while the voices stand still, the frame without its two flickering glows. A paint draws the
// changed area into the frame, in a few rectangles each drawn on its own from the picture
// beneath, and copies the frame into the window: nothing beneath is painted, and no shape is cut
// to a region of many rectangles.
class KeptPictures
{
public:
    KeptPictures (juce::Component& view, VectorSpaceDrawing& drawing);

    // The siblings beneath the view whose pictures it keeps: each tells it when theirs changes
    // (beneathChanged). While any other sibling lies beneath it, nothing can be kept.
    void setBeneath (std::vector<const juce::Component*> siblings) { keptBeneath = std::move (siblings); }
    // What lies beneath the view changed in a way its position, size and colours do not show.
    void beneathChanged() noexcept { ++beneathVersion; }

    // The next paint draws the frame whole.
    void frameChanged() noexcept;
    // The next paint draws the area again; the view repaints it.
    void areaChanged (const juce::RectangleList<int>& area);

    // Paints the view's frame of these voices into the window from the pictures, first bringing
    // them up to date; `stillForAWhile`, the voices have not moved for a few looks. False where
    // nothing can be kept (a corner between physical pixels, an unannounced sibling beneath):
    // then nothing is drawn.
    bool paint (juce::Graphics& g, const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter, bool stillForAWhile);

private:
    // Where the view lies in the window for one paint.
    struct Placement
    {
        float scale;
        juce::Point<int> corner;
        // The view's bounds in physical pixels, at the origin: the pictures' size.
        juce::Rectangle<int> pixels;
    };
    std::optional<Placement> place (juce::Graphics& g) const;
    bool beneathIsAnnounced() const;
    juce::int64 beneathKey (float scale, juce::Point<int> cornerInWindow) const;
    void keepBeneath (const Placement& placement);
    void keepStill (const Placement& placement, const std::vector<juce::Point<float>>& points);
    juce::RectangleList<int> takeChangedArea();
    void drawFrame (const Placement& placement, const juce::RectangleList<int>& changed, bool whole, bool fromStill);
    void copyFrameIntoWindow (juce::Graphics& g, const Placement& placement, const juce::RectangleList<int>& changed) const;

    juce::Component& view;
    VectorSpaceDrawing& drawing;
    std::vector<const juce::Component*> keptBeneath;
    juce::uint32 beneathVersion = 0;

    juce::Image beneath, still, frame;
    // What `beneath` was drawn for.
    float keptScale = 0.0f;
    juce::int64 keptKey = 0;
    bool frameValid = false;
    bool stillValid = false;
    std::vector<juce::Point<float>> stillPoints;
    // Where the frame changed since the last paint (whole frames invalidate it instead).
    juce::RectangleList<int> pendingArea;

    JUCE_DECLARE_NON_COPYABLE (KeptPictures)
};

// What the window would paint beneath the view: its parent's own picture, then the siblings
// before it that overlap it.
void paintBeneath (juce::Component& view, juce::Graphics& g);
} // namespace qvl
