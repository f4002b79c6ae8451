#include "ui/controls/KeptPictures.h"

#include "ui/controls/ChangeAreas.h"
#include "ui/editor/ThemeColours.h"
#include "ui/toolkit/WindowCornerImage.h"

#include <algorithm>
#include <cstring>

// What holds between paints:
// - Every picture is the view at the window's physical resolution, opaque: its pixel (x, y) is
//   the window's pixel at the view's corner + (x, y). Pictures are drawn at the window's own
//   coordinates (windowCornerImage), so their anti-aliasing is the window's, and copied into it
//   pixel for pixel; so the corner must lie on a whole physical pixel, or nothing is kept.
// - `beneath` is what the window paints beneath the view while its key is unchanged: the scale,
//   the corner, what was announced, the theme's colours, the parent's size and every child's
//   bounds and visibility (the view's own among them). Drawing it afresh invalidates `still`
//   and `frame`.
// - `still`, while valid, is `beneath` with the layers below the flickering glows of
//   `stillPoints`; it serves only while the view shows those points.
// - `frame`, while valid, is what the window shows of the view except in `pendingArea`; invalid,
//   the next paint draws it whole. Too many pending rectangles invalidate it. Each rectangle
//   drawn starts from a copy of `still` where it serves, else of `beneath`.

namespace qvl
{
namespace
{
void copyPixels (const juce::Image& from, juce::Image& to, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    juce::Image::BitmapData target (to, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y), (size_t) (area.getWidth() * source.pixelStride));
}

// Draws into a picture of the view at the window's coordinates.
struct ViewPictureContext
{
    ViewPictureContext (juce::Image& picture, juce::Point<int> cornerInWindow, float scaleToUse)
        : window (exl::windowCornerImage (picture, cornerInWindow)), g (window), corner (cornerInWindow), scale (scaleToUse)
    {
    }

    // Cuts to an area of the picture's own pixels; call before drawing in the view.
    bool reduceClip (juce::Rectangle<int> pixels) { return g.reduceClipRegion (pixels + corner); }
    bool reduceClip (juce::RectangleList<int> pixels)
    {
        pixels.offsetAll (corner);
        return g.reduceClipRegion (pixels);
    }
    void drawInView() { g.addTransform (juce::AffineTransform::scale (scale).translated ((float) corner.x, (float) corner.y)); }

    juce::Image window;
    juce::Graphics g;
    const juce::Point<int> corner;
    const float scale;
};
} // namespace

KeptPictures::KeptPictures (juce::Component& viewToKeep, VectorSpaceDrawing& drawingToUse)
    : view (viewToKeep), drawing (drawingToUse)
{
}

void KeptPictures::frameChanged() noexcept
{
    frameValid = false;
    pendingArea.clear();
}

void KeptPictures::areaChanged (const juce::RectangleList<int>& area)
{
    if (! frameValid)
        return;
    // A frame not painted for long (the pictures off, the window hidden) is drawn again whole.
    if (pendingArea.getNumRectangles() + area.getNumRectangles() > 512)
    {
        pendingArea.clear();
        frameValid = false;
        return;
    }
    for (auto r : area)
        pendingArea.addWithoutMerging (r);
}

bool KeptPictures::paint (juce::Graphics& g, const std::vector<juce::Point<float>>& points, const std::array<float, 2>& jitter, bool stillForAWhile)
{
    const auto placement = place (g);
    if (! placement)
        return false;

    keepBeneath (*placement);
    drawing.prepareLayers (points, jitter, placement->scale);

    // Voices that stood still for a few looks: their frame without the flickering glows is kept.
    if (stillForAWhile && points.size() >= 2 && ! (stillValid && stillPoints == points))
        keepStill (*placement, points);
    const auto fromStill = stillValid && stillPoints == points;

    const auto whole = ! frameValid;
    const auto changed = takeChangedArea();
    if (! changed.isEmpty())
        drawFrame (*placement, changed, whole, fromStill);
    copyFrameIntoWindow (g, *placement, changed);
    return true;
}

std::optional<KeptPictures::Placement> KeptPictures::place (juce::Graphics& g) const
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto cornerInWindow = exl::inWindowPixels (view, {}, scale);
    const auto pixels = (view.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (pixels.isEmpty() || ! exl::isWholePixel (cornerInWindow.x) || ! exl::isWholePixel (cornerInWindow.y))
        return {};
    if (! beneathIsAnnounced())
        return {};
    return Placement { scale, cornerInWindow.roundToInt(), pixels };
}

// A sibling beneath that does not say when its picture changes cannot be kept.
bool KeptPictures::beneathIsAnnounced() const
{
    if (auto* parent = view.getParentComponent())
        for (auto* sibling : parent->getChildren())
        {
            if (sibling == &view)
                break;
            if (sibling->isVisible() && sibling->getBounds().intersects (view.getBounds())
                && std::find (keptBeneath.begin(), keptBeneath.end(), sibling) == keptBeneath.end())
                return false;
        }
    return true;
}

// Everything the kept pictures depend on that the view can see: the scale, its size and place,
// the parent's layout (its background follows it), the theme's colours and what was announced.
juce::int64 KeptPictures::beneathKey (float scale, juce::Point<int> cornerInWindow) const
{
    juce::uint64 key = 1469598103934665603ull;
    const auto add = [&key] (juce::uint64 v) { key = (key ^ v) * 1099511628211ull; };
    add ((juce::uint64) juce::roundToInt (scale * 4096.0f));
    add ((juce::uint64) (juce::uint32) cornerInWindow.x << 32 | (juce::uint32) cornerInWindow.y);
    add (beneathVersion);
    for (auto id : { ThemeColourId::Background, ThemeColourId::Normal, ThemeColourId::Disabled })
        add (findComponentColour (view, id).getARGB());
    if (const auto* parent = view.getParentComponent())
    {
        add ((juce::uint64) parent->getWidth() << 32 | (juce::uint32) parent->getHeight());
        for (const auto* child : parent->getChildren())
        {
            const auto b = child->getBounds();
            add ((juce::uint64) (juce::uint32) b.getX() << 32 | (juce::uint32) b.getY());
            add ((juce::uint64) (juce::uint32) b.getWidth() << 33 | (juce::uint64) (juce::uint32) b.getHeight() << 1 | (child->isVisible() ? 1u : 0u));
        }
    }
    return (juce::int64) key;
}

void KeptPictures::keepBeneath (const Placement& placement)
{
    const auto& pixels = placement.pixels;
    const auto key = beneathKey (placement.scale, placement.corner);
    if (! beneath.isNull() && keptScale == placement.scale && beneath.getBounds() == pixels && keptKey == key)
        return;

    beneath = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), true);
    {
        ViewPictureContext context (beneath, placement.corner, placement.scale);
        context.drawInView();
        paintBeneath (view, context.g);
    }
    if (frame.getBounds() != pixels)
        frame = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
    keptScale = placement.scale;
    keptKey = key;
    frameValid = false;
    stillValid = false;
}

void KeptPictures::keepStill (const Placement& placement, const std::vector<juce::Point<float>>& points)
{
    const auto& pixels = placement.pixels;
    if (still.getBounds() != pixels)
        still = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
    copyPixels (beneath, still, pixels);
    ViewPictureContext context (still, placement.corner, placement.scale);
    context.drawInView();
    drawing.paintLayers (context.g, VectorSpaceDrawing::dotsLayer, VectorSpaceDrawing::flickeringLayer - 1, view.getLocalBounds().toFloat());
    stillValid = true;
    stillPoints = points;
}

// What the frame must draw now: all of it, or what changed since the last paint. Drawn, it is valid.
juce::RectangleList<int> KeptPictures::takeChangedArea()
{
    juce::RectangleList<int> changed;
    if (! frameValid)
        changed.add (view.getLocalBounds());
    else
        for (auto r : pendingArea)
            changed.add (r);
    pendingArea.clear();
    frameValid = true;
    return changed;
}

// The frame is drawn again in a few rectangles, each on its own, so that no shape is cut to many
// rectangles; they hold the changed area and some of the polygon's inside between.
void KeptPictures::drawFrame (const Placement& placement, const juce::RectangleList<int>& changed, bool whole, bool fromStill)
{
    using Drawing = VectorSpaceDrawing;
    const auto scale = placement.scale;
    const auto& pixels = placement.pixels;
    const auto& base = fromStill ? still : beneath;
    const auto firstLayer = fromStill ? Drawing::flickeringLayer : Drawing::dotsLayer;

    ViewPictureContext context (frame, placement.corner, scale);
    const auto inPixels = [&] (juce::Rectangle<int> area) { return (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels); };
    for (auto area : whole ? changed : drawingArea (changed, view.getLocalBounds()))
    {
        const auto r = inPixels (area);
        // A rectangle drawn holds some of the polygon's inside that did not change (rows are
        // joined, and span from a row's first changed cell to its last): there the frame already
        // shows what would be drawn. Only the faint fill reaches those pixels (the dots and
        // strokes lie in the strips along the edges, all of them changed), so the fill is cut to
        // the changed cells and the rest of the rectangle left alone.
        juce::RectangleList<int> redrawn;
        if (! whole)
            for (auto c : changed)
                if (c.intersects (area))
                    redrawn.add (inPixels (c).getIntersection (r));
        // Cutting the fill costs an exclusion per gap and row: worth it for a large inside.
        constexpr int leftAloneWorthCutting = 4096;
        const auto sizeOf = [] (juce::Rectangle<int> x) { return x.getWidth() * x.getHeight(); };
        auto redrawnSize = 0;
        for (auto c : redrawn)
            redrawnSize += sizeOf (c);
        const auto allOfIt = whole || sizeOf (r) - redrawnSize < leftAloneWorthCutting;
        if (allOfIt)
            copyPixels (base, frame, r);
        else
            for (auto c : redrawn)
                copyPixels (base, frame, c);

        const auto drawLayers = [&] (int first, int last, bool onlyRedrawn)
        {
            if (first > last)
                return;
            const juce::Graphics::ScopedSaveState state (context.g);
            if (onlyRedrawn ? context.reduceClip (redrawn) : context.reduceClip (r))
            {
                context.drawInView();
                drawing.paintLayers (context.g, first, last, r.toFloat() / scale);
            }
        };
        if (allOfIt || firstLayer > Drawing::fillLayer)
        {
            drawLayers (firstLayer, Drawing::lastGlowLayer, false);
        }
        else
        {
            drawLayers (firstLayer, Drawing::fillLayer - 1, false);
            drawLayers (Drawing::fillLayer, Drawing::fillLayer, true);
            drawLayers (Drawing::fillLayer + 1, Drawing::lastGlowLayer, false);
        }
    }
}

// The window copies the frame where it changed, one rectangle at a time (one image draw would
// cut every gap of the region out of an edge table as large as the view), then, in tiles, any
// other part of the view it repaints.
void KeptPictures::copyFrameIntoWindow (juce::Graphics& g, const Placement& placement, const juce::RectangleList<int>& changed) const
{
    const auto scale = placement.scale;
    const auto& pixels = placement.pixels;
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto copy = [&] (juce::Rectangle<int> piece)
    {
        g.drawImageTransformed (frame.getClippedImage (piece),
                                juce::AffineTransform::translation ((float) piece.getX(), (float) piece.getY()).scaled (1.0f / scale));
    };
    for (auto r : changed)
    {
        const juce::Graphics::ScopedSaveState part (g);
        if (g.reduceClipRegion (r))
            copy ((r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels));
    }
    for (auto r : changed)
        g.excludeClipRegion (r);
    if (g.isClipEmpty())
        return;

    constexpr int tile = 64;
    const auto wanted = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels);
    for (int y = wanted.getY() - wanted.getY() % tile; y < wanted.getBottom(); y += tile)
        for (int x = wanted.getX() - wanted.getX() % tile; x < wanted.getRight(); x += tile)
        {
            const auto piece = juce::Rectangle<int> (x, y, tile, tile).getIntersection (pixels);
            if (g.clipRegionIntersects ((piece.toFloat() / scale).getSmallestIntegerContainer()))
                copy (piece);
        }
}

void paintBeneath (juce::Component& view, juce::Graphics& g)
{
    auto* parent = view.getParentComponent();
    if (parent == nullptr)
        return;

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (-view.getPosition());
        if (g.reduceClipRegion (view.getBounds()))
            parent->paint (g);
    }
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == &view)
            break;
        if (! sibling->isVisible() || sibling->isTransformed() || ! sibling->getBounds().intersects (view.getBounds()))
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (sibling->getBounds() - view.getPosition()))
        {
            g.setOrigin (sibling->getPosition() - view.getPosition());
            sibling->paintEntireComponent (g, false);
        }
    }
}
} // namespace qvl
