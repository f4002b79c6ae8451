#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

namespace qvl
{
// The areas of a vector-space view that one tick changes, and the rectangles a frame draws them
// in. The areas go to `add` as whole-pixel rectangles of the view, which overlap freely.

// Half the widest glow (6.75 px), its antialiased rim (a physical pixel) and slack; it also
// holds the dots.
inline constexpr float glowReach = 8.5f;
// Long edges are cut into pieces so that a slanted edge's strip stays narrow.
inline constexpr float edgePiece = 16.0f;

// What a layout dot can touch, at any scale.
inline juce::Rectangle<int> dotArea (juce::Point<float> centre)
{
    return juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre).expanded (2.0f).getSmallestIntegerContainer();
}

// Strips along the closed polygon's edges that hold everything its glow strokes can touch.
template <typename Add>
void forGlowArea (const std::vector<juce::Point<float>>& points, Add&& add)
{
    if (points.size() < 2)
        return;

    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto a = points[i];
        const auto b = points[(i + 1) % points.size()];
        const auto pieces = juce::jmax (1, (int) std::ceil (a.getDistanceFrom (b) / edgePiece));
        for (int k = 0; k < pieces; ++k)
        {
            const auto p0 = a + (b - a) * ((float) k / (float) pieces);
            const auto p1 = a + (b - a) * ((float) (k + 1) / (float) pieces);
            add (juce::Rectangle<float> (p0, p1).expanded (glowReach).getSmallestIntegerContainer());
        }
    }
}

// A point inside the polygon at one frame and outside at the next was crossed by an edge on its
// way: moving every point in a straight line from its old to its new place, each piece of an
// edge sweeps a patch inside the box of its four end points. Those boxes, widened by the glow's
// reach, hold every pixel the fill, the strokes and the dots can change.
template <typename Add>
void forSweptArea (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to, Add&& add)
{
    const auto n = juce::jmin (from.size(), to.size());
    if (n == 1)
        add (juce::Rectangle<float> (from[0], to[0]).expanded (glowReach).getSmallestIntegerContainer());

    for (size_t i = 0; n >= 2 && i < n; ++i)
    {
        const auto a0 = from[i], b0 = from[(i + 1) % n];
        const auto a1 = to[i], b1 = to[(i + 1) % n];
        const auto length = juce::jmax (a0.getDistanceFrom (b0), a1.getDistanceFrom (b1));
        const auto pieces = juce::jmax (1, (int) std::ceil (length / edgePiece));
        for (int k = 0; k < pieces; ++k)
        {
            const auto t0 = (float) k / (float) pieces, t1 = (float) (k + 1) / (float) pieces;
            const auto box = juce::Rectangle<float> (a0 + (b0 - a0) * t0, a0 + (b0 - a0) * t1)
                                 .getUnion (juce::Rectangle<float> (a1 + (b1 - a1) * t0, a1 + (b1 - a1) * t1));
            add (box.expanded (glowReach).getSmallestIntegerContainer());
        }
    }
}

// The glow strips as a rectangle list.
void addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area);

// Where a frame drawing the changed area (in cells) draws: few rectangles that hold it.
juce::RectangleList<int> drawingArea (const juce::RectangleList<int>& changed, juce::Rectangle<int> bounds);
} // namespace qvl
