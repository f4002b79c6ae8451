#include "ui/controls/VectorSpaceDrawing.h"

#include "ui/controls/ChangeAreas.h"
#include "ui/editor/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace qvl
{
namespace
{
// A dot drawn inside a clip of its own size: the renderer's work for it no longer grows with
// the area being repainted, and its pixels are the same.
void fillDot (juce::Graphics& g, juce::Point<float> centre)
{
    const auto dot = juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre);
    const juce::Graphics::ScopedSaveState state (g);
    if (g.reduceClipRegion (dot.expanded (1.0f).getSmallestIntegerContainer()))
        g.fillEllipse (dot);
}

juce::uint8 glowAlpha (int glow) { return (juce::uint8) juce::roundToInt (255.0 * std::pow (1.0 / (glow + 1), 1.75)); }

// The voices joined in voice order, the last back to the first; `atEach` is called with each
// point as it is added, so that drawing each voice takes the same pass.
template <typename AtEach>
void makePolygon (juce::Path& path, const std::vector<juce::Point<float>>& points, AtEach&& atEach)
{
    path.clear();
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
        atEach (points[i]);
    }
    path.closeSubPath();
    path.setUsingNonZeroWinding (true);
}

float glowThickness (int glow, const std::array<float, 2>& jitter)
{
    auto thickness = (float) glow * 2.7f;
    if (glow >= 4)
        thickness *= 0.85f + 0.15f * jitter[(size_t) (glow - 4)];
    return thickness;
}
} // namespace

VectorSpaceDrawing::VectorSpaceDrawing (const juce::Component& viewToDraw) : view (viewToDraw) {}

void VectorSpaceDrawing::paintLayout (juce::Graphics& g, const std::vector<juce::Point<float>>& points) const
{
    const auto w = (float) juce::jmax (view.getWidth() - 20, 0);
    const auto h = (float) juce::jmax (view.getHeight() - 20, 0);

    g.setColour (findComponentColour (view, ThemeColourId::Background).darker (0.4f));
    for (int k = 0; k <= 4; ++k)
    {
        const auto x = 10.0f + (float) k * w / 4.0f;
        const auto y = 10.0f + (float) k * h / 4.0f;
        g.fillRect (juce::Rectangle<float> (x, 10.0f, 1.0f, h));
        g.fillRect (juce::Rectangle<float> (10.0f, y, w, 1.0f));
    }

    g.setColour (findComponentColour (view, ThemeColourId::Disabled).withAlpha ((juce::uint8) 0x40));
    for (auto p : points)
        fillDot (g, p);
}

void VectorSpaceDrawing::paintVoices (juce::Graphics& g, const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter)
{
    const auto c0 = findComponentColour (view, ThemeColourId::Normal);
    const auto c1 = findComponentColour (view, ThemeColourId::Disabled);
    const auto mix = c1.interpolatedWith (c0, 0.5f);
    const auto height = (float) view.getHeight();
    const juce::ColourGradient gradient (c0, 0.0f, 0.0f, mix, 0.0f, height, false);
    const juce::ColourGradient faint (c0.withAlpha ((juce::uint8) 0x0D), 0.0f, 0.0f, mix.withAlpha ((juce::uint8) 0x0D), 0.0f, height, false);

    g.setGradientFill (gradient);
    makePolygon (outline, points, [&g] (juce::Point<float> p) { fillDot (g, p); });

    g.setGradientFill (faint);
    g.fillPath (outline);

    g.setGradientFill (gradient);
    g.strokePath (outline, juce::PathStrokeType (0.5f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    for (int i = 1; i <= 5; ++i)
    {
        g.setColour (c1.withAlpha (glowAlpha (i)));
        g.strokePath (outline, juce::PathStrokeType (glowThickness (i, jitter), juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    }
}

// A stroke is filled as the outline of its stroke: made once, filled per rectangle.
void VectorSpaceDrawing::prepareLayers (const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter, float scale)
{
    const auto samePoints = shapesPoints == points && shapesScale == scale;
    if (samePoints && shapesJitter == jitter)
        return;

    auto& polygon = shapes[0];
    if (! samePoints)
        makePolygon (polygon, points, [] (juce::Point<float>) {});

    for (int i = 0; i <= 5; ++i)
    {
        // Only the two outer glows change while the points stay.
        if (samePoints && i < 4)
            continue;
        const auto thickness = i == 0 ? 0.5f : glowThickness (i, jitter);
        juce::PathStrokeType (thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::butt)
            .createStrokedPath (shapes[(size_t) i + 1], polygon, {}, scale);
    }

    shapesPoints = points;
    shapesJitter = jitter;
    shapesScale = scale;
}

bool VectorSpaceDrawing::nearOutline (juce::Rectangle<float> area) const
{
    if (shapesPoints.size() < 2)
        return true;
    for (size_t i = 0; i < shapesPoints.size(); ++i)
        if (juce::Rectangle<float> (shapesPoints[i], shapesPoints[(i + 1) % shapesPoints.size()]).expanded (glowReach).intersects (area))
            return true;
    return false;
}

// The dots as fillDot draws them one by one, in fewer fills: dots whose pixels cannot touch
// share one path (one edge table, one gradient table), which covers each pixel as its own dot
// alone does. A dot that may touch one already in the path starts the next fill, so that
// overlapping dots still blend in voice order.
void VectorSpaceDrawing::fillDots (juce::Graphics& g, juce::Rectangle<float> within)
{
    auto& path = dotsPath;
    path.clear();
    dotsReach.clear();
    for (auto p : shapesPoints)
    {
        const auto dot = juce::Rectangle<float> (5.0f, 5.0f).withCentre (p);
        // fillDot's clip: what the dot can touch at any scale.
        const auto reach = dot.expanded (1.0f).getSmallestIntegerContainer();
        if (! dot.expanded (2.0f).intersects (within))
            continue;
        if (std::any_of (dotsReach.begin(), dotsReach.end(), [reach] (juce::Rectangle<int> r) { return r.intersects (reach); }))
        {
            g.fillPath (path);
            path.clear();
            dotsReach.clear();
        }
        path.addEllipse (dot);
        dotsReach.push_back (reach);
    }
    if (! path.isEmpty())
        g.fillPath (path);
}

// The layers as paintVoices draws them, from the prepared shapes.
void VectorSpaceDrawing::paintLayers (juce::Graphics& g, int first, int last, juce::Rectangle<float> within)
{
    const auto c0 = findComponentColour (view, ThemeColourId::Normal);
    const auto c1 = findComponentColour (view, ThemeColourId::Disabled);
    const auto mix = c1.interpolatedWith (c0, 0.5f);
    const auto height = (float) view.getHeight();
    const auto strokesReach = nearOutline (within);

    for (int layer = first; layer <= last; ++layer)
    {
        if (layer == dotsLayer)
        {
            g.setGradientFill (juce::ColourGradient (c0, 0.0f, 0.0f, mix, 0.0f, height, false));
            fillDots (g, within);
        }
        else if (layer == fillLayer)
        {
            g.setGradientFill (juce::ColourGradient (c0.withAlpha ((juce::uint8) 0x0D), 0.0f, 0.0f, mix.withAlpha ((juce::uint8) 0x0D), 0.0f, height, false));
            g.fillPath (shapes[0]);
        }
        else if (! strokesReach)
        {
            return;
        }
        else if (layer == outlineLayer)
        {
            g.setGradientFill (juce::ColourGradient (c0, 0.0f, 0.0f, mix, 0.0f, height, false));
            g.fillPath (shapes[1]);
        }
        else
        {
            const auto glow = layer - outlineLayer;
            g.setColour (c1.withAlpha (glowAlpha (glow)));
            g.fillPath (shapes[(size_t) glow + 1]);
        }
    }
}
} // namespace qvl
