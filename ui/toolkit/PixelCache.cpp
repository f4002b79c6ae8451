#include "ui/toolkit/PixelCache.h"

#include "ui/toolkit/WindowCornerImage.h"

#include <cmath>

namespace exl
{
namespace
{
bool isOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = reinterpret_cast<const juce::PixelARGB*> (pixels.getLinePointer (y));
        for (int x = 0; x < pixels.width; ++x)
            if (line[x].getAlpha() != 0xff)
                return false;
    }
    return true;
}
} // namespace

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
    const auto corner = inWindowPixels (component, area.getPosition().toFloat(), scale);
    const auto aligned = isWholePixel (corner.x) && isWholePixel (corner.y)
                         && std::abs ((float) area.getX() * scale - (float) pixels.getX()) < 0.001f
                         && std::abs ((float) area.getY() * scale - (float) pixels.getY()) < 0.001f;
    if (! enabled || ! aligned || pixels.isEmpty())
    {
        draw (g);
        return;
    }

    // Drawn at the coordinates the window draws the component at.
    const auto origin = (corner - area.getPosition().toFloat() * scale).roundToInt();
    if (image.isNull() || cachedScale != scale || cachedArea != area || cachedKey != key || cachedOrigin != origin)
    {
        image = juce::Image (juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
        {
            juce::Graphics picture (windowCornerImage (image, origin + pixels.getPosition()));
            picture.addTransform (juce::AffineTransform::scale (scale).translated ((float) origin.x, (float) origin.y));
            draw (picture);
        }
        // An opaque picture is copied without blending (the same pixels: an opaque pixel blended
        // over anything is itself).
        if (isOpaque (image))
            image = image.convertedToFormat (juce::Image::RGB);
        cachedScale = scale;
        cachedArea = area;
        cachedKey = key;
        cachedOrigin = origin;
    }

    // Copied tile by tile, each copy only over the bounds of what the region asks for inside its
    // tile. JUCE cuts every image draw out of an edge table of the image's size, less each gap
    // of the region inside it: a copy whose clip is about its own rectangle costs little more
    // than its pixels, while one over a large area with a ragged region costs many times them.
    // The copies cover disjoint pixels, as the picture may be translucent.
    constexpr int tile = 64;
    const auto wanted = (g.getClipBounds().getIntersection (area).toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels);
    if (wanted.isEmpty())
        return;

    // The smallest rectangle of the component's own pixels around some physical ones: cutting the
    // clip to it keeps every pixel of theirs.
    const auto logical = [scale] (juce::Rectangle<int> physical) { return (physical.toFloat() / scale).getSmallestIntegerContainer(); };
    // What is left of the clip, in physical pixels: at most one pixel more than it on any side.
    const auto clipped = [&g, scale] (juce::Rectangle<int> within)
    { return (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (within); };

    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    // Whole pixels land on whole pixels: no resampling of what is copied one to one.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (int y = wanted.getY() - (wanted.getY() - pixels.getY()) % tile; y < wanted.getBottom(); y += tile)
    {
        const auto band = juce::Rectangle<int> (wanted.getX(), y, wanted.getWidth(), tile).getIntersection (wanted);
        // Asked first: cutting the clip copies its every rectangle, most cells of a ragged
        // region hold none of them.
        if (band.isEmpty() || ! g.clipRegionIntersects (logical (band)))
            continue;
        const juce::Graphics::ScopedSaveState bandState (g);
        if (! g.reduceClipRegion (logical (band)))
            continue;

        const auto inBand = clipped (band);
        for (int x = inBand.getX() - (inBand.getX() - pixels.getX()) % tile; x < inBand.getRight(); x += tile)
        {
            const auto cell = juce::Rectangle<int> (x, y, tile, tile).getIntersection (inBand);
            if (cell.isEmpty() || ! g.clipRegionIntersects (logical (cell)))
                continue;
            const juce::Graphics::ScopedSaveState cellState (g);
            if (! g.reduceClipRegion (logical (cell)))
                continue;

            const auto copy = clipped (cell);
            if (! copy.isEmpty())
                g.drawImageTransformed (image.getClippedImage (copy - pixels.getPosition()),
                                        juce::AffineTransform::translation ((float) copy.getX(), (float) copy.getY()).scaled (1.0f / scale));
        }
    }
}
} // namespace exl
