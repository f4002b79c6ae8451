#include "ui/toolkit/PixelCache.h"

#include <cmath>

namespace exl
{
void PixelCache::setEnabled (bool shouldUseCache) noexcept
{
    enabled = shouldUseCache;
}

void PixelCache::paint (juce::Graphics& g, const juce::Component& component, juce::Rectangle<int> area, juce::int64 key,
                        const std::function<void (juce::Graphics&)>& draw)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto pixels = (area.toFloat() * scale).getSmallestIntegerContainer();
    // Only a picture whose corner falls on a physical pixel of the window is copied pixel for pixel.
    const auto* window = component.getTopLevelComponent();
    const auto corner = window->getLocalPoint (&component, area.getPosition().toFloat()) * scale;
    const auto aligned = std::abs (corner.x - std::round (corner.x)) < 0.001f && std::abs (corner.y - std::round (corner.y)) < 0.001f
                         && std::abs ((float) area.getX() * scale - (float) pixels.getX()) < 0.001f
                         && std::abs ((float) area.getY() * scale - (float) pixels.getY()) < 0.001f;
    if (! enabled || ! aligned || pixels.isEmpty())
    {
        draw (g);
        return;
    }

    if (image.isNull() || cachedScale != scale || cachedArea != area || cachedKey != key)
    {
        image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        juce::Graphics picture (image);
        picture.addTransform (juce::AffineTransform::scale (scale).translated ((float) -pixels.getX(), (float) -pixels.getY()));
        draw (picture);
        cachedScale = scale;
        cachedArea = area;
        cachedKey = key;
    }

    // Copied in tiles of the image, and only those the region being repainted touches: one
    // image fill would be sampled pixel by pixel as a repeating pattern, and one image draw
    // would cut every gap of the region out of an edge table as large as the picture.
    constexpr int tile = 64;
    const auto wanted = (g.getClipBounds().getIntersection (area).toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels);
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    for (int y = wanted.getY() - (wanted.getY() - pixels.getY()) % tile; y < wanted.getBottom(); y += tile)
    {
        for (int x = wanted.getX() - (wanted.getX() - pixels.getX()) % tile; x < wanted.getRight();)
        {
            // A run of touched tiles along the row is one copy.
            auto run = juce::Rectangle<int> (x, y, 0, tile).getIntersection (pixels.withX (x));
            while (x < wanted.getRight())
            {
                const auto piece = juce::Rectangle<int> (x, y, tile, tile).getIntersection (pixels);
                x += tile;
                if (! g.clipRegionIntersects ((piece.toFloat() / scale).getSmallestIntegerContainer()))
                    break;
                run = run.getUnion (piece);
            }
            if (run.isEmpty())
                continue;

            // Cut to the run first, where it lies on whole logical pixels: the copy then cuts its
            // edge table only to the region's few rectangles inside the run.
            const juce::Graphics::ScopedSaveState runState (g);
            const auto logical = run.toFloat() / scale;
            if (logical == logical.toNearestInt().toFloat())
                g.reduceClipRegion (logical.toNearestInt());
            g.drawImageTransformed (image.getClippedImage (run - pixels.getPosition()),
                                    juce::AffineTransform::translation ((float) run.getX(), (float) run.getY()).scaled (1.0f / scale));
        }
    }
}
} // namespace exl
