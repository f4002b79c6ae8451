#include "ui/toolkit/BandedPainting.h"

#include "ui/toolkit/WindowCornerImage.h"

#include <algorithm>
#include <cmath>

namespace exl
{
namespace
{
// Rows further apart than this are painted in separate bands.
constexpr int bandGap = 24;
} // namespace

BandedPainting::BandedPainting (juce::Component& ownerToUse) : owner (ownerToUse) {}

bool BandedPainting::invalidateAll()
{
    addRows ({ 0, owner.getHeight() });
    return true;
}

bool BandedPainting::invalidate (const juce::Rectangle<int>& area)
{
    if (! area.isEmpty())
        addRows ({ area.getY(), area.getBottom() });
    return true;
}

void BandedPainting::addRows (juce::Range<int> rows)
{
    // Joins every band that lies within the gap of the new rows.
    for (size_t i = 0; i < numBands;)
    {
        if (bands[i].getStart() <= rows.getEnd() + bandGap && rows.getStart() <= bands[i].getEnd() + bandGap)
        {
            rows = rows.getUnionWith (bands[i]);
            bands[i] = bands[--numBands];
            i = 0;
        }
        else
        {
            ++i;
        }
    }

    if (numBands == maxBands)
    {
        for (size_t i = 0; i < numBands; ++i)
            rows = rows.getUnionWith (bands[i]);
        numBands = 0;
    }
    bands[numBands++] = rows;
}

void BandedPainting::paint (juce::Graphics& g)
{
    lastPasses = 1;
    if (! enabled)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    // Requests made while painting belong to the next frame.
    auto asked = bands;
    const auto count = numBands;
    numBands = 0;

    if (count < 2)
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    std::sort (asked.begin(), asked.begin() + (std::ptrdiff_t) count, [] (auto a, auto b) { return a.getStart() < b.getStart(); });

    // A band's edge must fall on a whole physical row: the renderer rounds a clip rectangle to
    // the nearest rows, and two bands rounded apart would leave a row out or paint it twice.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto top = inWindowPixels (owner, {}, scale).y;
    const auto onWholeRow = [&] (int y) { return isWholePixel (top + (float) y * scale); };
    if (! isWholePixel (top))
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    // The edges between bands, each moved into the gap until it lies on a whole physical row.
    std::array<int, maxBands * 2 + 2> edges;
    size_t numEdges = 0;
    const auto margin = 2;
    edges[numEdges++] = -margin;
    for (size_t i = 0; i < count; ++i)
    {
        for (auto [edge, step] : { std::pair { asked[i].getStart(), -1 }, std::pair { asked[i].getEnd(), 1 } })
        {
            auto y = edge;
            while (! onWholeRow (y) && std::abs (y - edge) < 8)
                y += step;
            if (onWholeRow (y) && y > edges[numEdges - 1])
                edges[numEdges++] = y;
        }
    }
    const auto bottom = owner.getHeight() + margin;
    if (edges[numEdges - 1] < bottom)
        edges[numEdges++] = bottom;

    const auto width = owner.getWidth();
    lastPasses = 0;
    for (size_t i = 0; i + 1 < numEdges; ++i)
    {
        const juce::Rectangle<int> band (-margin, edges[i], width + 2 * margin, edges[i + 1] - edges[i]);
        if (! g.clipRegionIntersects (band))
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (band))
        {
            owner.paintEntireComponent (g, false);
            ++lastPasses;
        }
    }
}
} // namespace exl
