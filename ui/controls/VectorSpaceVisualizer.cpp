#include "ui/controls/VectorSpaceVisualizer.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ChangeAreas.h"
#include "ui/controls/ChangeCells.h"
#include "ui/editor/ThemeColours.h"
#include "ui/toolkit/WindowCornerImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvl
{
VectorSpaceVisualizer::VectorSpaceVisualizer (IComponentData& data, int vectorSpace, bool isLayoutView)
    : vectorSpaceAccess (data.getVectorSpaceAccess()),
      layoutView (isLayoutView),
      xSource (xSourceOf (vectorSpace)),
      ySource (ySourceOf (vectorSpace)),
      parameterValues (data.getParameterValuesModel())
{
    startTimer (16);
    parameterValues.addCallback (identifiers::voiceCount, [this] (juce::var value)
    {
        const auto count = std::round (voiceCountRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, (float) value)));
        voiceCount = (size_t) juce::jlimit (1, maxVoices, (int) count);
    }, true);
}

VectorSpaceVisualizer::~VectorSpaceVisualizer() = default;

juce::Point<float> VectorSpaceVisualizer::voicePoint (int width, int height, float x, float y)
{
    const auto w = (float) juce::jmax (width - 20, 0);
    const auto h = (float) juce::jmax (height - 20, 0);
    return { 10.0f + w * (juce::jlimit (-1.0f, 1.0f, x) + 1.0f) / 2.0f,
             10.0f + h * (1.0f - juce::jlimit (-1.0f, 1.0f, y)) / 2.0f };
}

std::vector<juce::Point<float>> VectorSpaceVisualizer::currentVoicePoints()
{
    std::vector<juce::Point<float>> points;
    readVoicePoints (points);
    return points;
}

void VectorSpaceVisualizer::readVoicePoints (std::vector<juce::Point<float>>& into)
{
    const auto xs = layoutView ? vectorSpaceAccess.getBaseVoicePositions (xSource) : vectorSpaceAccess.getVoicePositions (xSource);
    const auto ys = layoutView ? vectorSpaceAccess.getBaseVoicePositions (ySource) : vectorSpaceAccess.getVoicePositions (ySource);
    const auto count = juce::jmin ((int) voiceCount, xs.count, ys.count);

    into.clear();
    into.reserve (16);
    for (int i = 0; i < count; ++i)
        into.push_back (voicePoint (getWidth(), getHeight(), xs[i], ys[i]));
}

void VectorSpaceVisualizer::resized()
{
    // Resizing repaints the whole view, at once: it must show the positions in the new size.
    readVoicePoints (shownPoints);
    wholeRepaintNeeded = true;
}

bool VectorSpaceVisualizer::movedVisibly (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to) const
{
    const auto quarterPixel = 0.25f / juce::jmax (0.01f, getApproximateScaleFactorForComponent (this));
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].getDistanceFrom (to[i]) >= quarterPixel)
            return true;
    return false;
}

void VectorSpaceVisualizer::setKeptPictures (bool shouldKeepPictures)
{
    // The pictures stay while they are off, so that turning them on again continues from them.
    keptPictures = shouldKeepPictures;
    setOpaque (shouldKeepPictures);
}

void VectorSpaceVisualizer::timerCallback()
{
    readVoicePoints (framePoints);
    const auto glows = [this] { return ! layoutView && shownPoints.size() >= 2; };

    if (! partialRepaints || wholeRepaintNeeded || framePoints.size() != shownPoints.size())
    {
        const auto changed = wholeRepaintNeeded || framePoints != shownPoints;
        shownPoints = framePoints;
        wholeRepaintNeeded = false;
        glowJitter = { random.nextFloat(), random.nextFloat() };
        stillTicks = 0;
        pictures.frameValid = false;
        pendingArea.clear();
        repaint();
        if (changed && onRepaintAsked != nullptr)
            onRepaintAsked();
        return;
    }

    // The tick's changes go straight into cells: the strips overlap a lot, and a rectangle list
    // would cut every one of them out of the others only to be marked in cells afterwards.
    ChangeCells cells (getLocalBounds());
    const auto mark = [&cells] (juce::Rectangle<int> r) { cells.mark (r); };
    if (movedVisibly (shownPoints, framePoints))
    {
        if (layoutView)
            for (const auto* points : { &shownPoints, &framePoints })
                for (auto p : *points)
                    mark (dotArea (p));
        else
            forSweptArea (shownPoints, framePoints, mark);
        shownPoints = framePoints;
        stillTicks = 0;
    }
    else
    {
        stillTicks = juce::jmin (stillTicks + 1, 1000);
    }

    // The two outer glow strokes flicker from frame to frame even while the voices stand still.
    if (glows())
    {
        glowJitter = { random.nextFloat(), random.nextFloat() };
        forGlowArea (shownPoints, mark);
    }

    if (! cells.isEmpty())
    {
        repaintArea (cells.rectangles());
        if (onRepaintAsked != nullptr)
            onRepaintAsked();
    }
}

void VectorSpaceVisualizer::repaintArea (const juce::RectangleList<int>& cells)
{
    for (auto r : cells)
        repaint (r);
    markPending (cells);
}

void VectorSpaceVisualizer::markPending (const juce::RectangleList<int>& area)
{
    if (! pictures.frameValid)
        return;
    // A frame not painted for long (the pictures off, the window hidden) is drawn again whole.
    if (pendingArea.getNumRectangles() + area.getNumRectangles() > 512)
    {
        pendingArea.clear();
        pictures.frameValid = false;
        return;
    }
    for (auto r : area)
        pendingArea.addWithoutMerging (r);
}

void VectorSpaceVisualizer::paint (juce::Graphics& g)
{
    if (layoutView)
        drawing.paintLayout (g, shownPoints);
    else
        paintVoices (g);
}

void VectorSpaceVisualizer::paintVoices (juce::Graphics& g)
{
    if (keptPictures)
    {
        if (paintKeptPictures (g))
            return;
        // Not on whole physical pixels: opaque all the same, it draws what lies beneath directly.
        paintBeneath (g);
    }

    drawing.paintVoices (g, shownPoints, glowJitter);
}

// What the window would paint beneath the view: its parent's own picture, then the siblings
// before it that overlap it.
void VectorSpaceVisualizer::paintBeneath (juce::Graphics& g)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (-getPosition());
        if (g.reduceClipRegion (getBounds()))
            parent->paint (g);
    }
    for (auto* sibling : parent->getChildren())
    {
        if (sibling == this)
            break;
        if (! sibling->isVisible() || sibling->isTransformed() || ! sibling->getBounds().intersects (getBounds()))
            continue;
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (sibling->getBounds() - getPosition()))
        {
            g.setOrigin (sibling->getPosition() - getPosition());
            sibling->paintEntireComponent (g, false);
        }
    }
}

// Everything the kept pictures depend on that the view can see: the scale, its size and place,
// the parent's layout (its background follows it), the theme's colours and what was announced.
juce::int64 VectorSpaceVisualizer::beneathKey (float scale, juce::Point<int> cornerInWindow) const
{
    juce::uint64 key = 1469598103934665603ull;
    const auto add = [&key] (juce::uint64 v) { key = (key ^ v) * 1099511628211ull; };
    add ((juce::uint64) juce::roundToInt (scale * 4096.0f));
    add ((juce::uint64) (juce::uint32) cornerInWindow.x << 32 | (juce::uint32) cornerInWindow.y);
    add (beneathVersion);
    for (auto id : { ThemeColourId::Background, ThemeColourId::Normal, ThemeColourId::Disabled })
        add (findComponentColour (*this, id).getARGB());
    if (const auto* parent = getParentComponent())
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

bool VectorSpaceVisualizer::paintKeptPictures (juce::Graphics& g)
{
    // Where the view's corner lies in the window's physical pixels: the pictures are copied there
    // pixel for pixel, so it must be a whole pixel.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto cornerInWindow = exl::inWindowPixels (*this, {}, scale);
    const auto pixels = (getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
    if (pixels.isEmpty() || ! exl::isWholePixel (cornerInWindow.x) || ! exl::isWholePixel (cornerInWindow.y))
        return false;
    // A sibling beneath that does not say when its picture changes cannot be kept.
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
        {
            if (sibling == this)
                break;
            if (sibling->isVisible() && sibling->getBounds().intersects (getBounds())
                && std::find (keptBeneath.begin(), keptBeneath.end(), sibling) == keptBeneath.end())
                return false;
        }
    const auto corner = cornerInWindow.roundToInt();

    auto& p = pictures;
    const auto key = beneathKey (scale, corner);
    if (p.beneath.isNull() || p.scale != scale || p.beneath.getBounds() != pixels || p.beneathKey != key)
    {
        p.beneath = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), true);
        {
            ViewPictureContext beneath (p.beneath, corner, scale);
            beneath.drawInView();
            paintBeneath (beneath.g);
        }
        if (p.frame.getBounds() != pixels)
            p.frame = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
        p.scale = scale;
        p.beneathKey = key;
        p.frameValid = false;
        p.stillValid = false;
    }

    drawing.prepareLayers (shownPoints, glowJitter, scale);

    // Voices that stood still for a few looks: their frame without the flickering glows is kept.
    if (stillTicks >= 2 && shownPoints.size() >= 2 && ! (p.stillValid && p.stillPoints == shownPoints))
    {
        if (p.still.getBounds() != pixels)
            p.still = juce::Image (juce::Image::RGB, pixels.getWidth(), pixels.getHeight(), false);
        copyPixels (p.beneath, p.still, pixels);
        ViewPictureContext still (p.still, corner, scale);
        still.drawInView();
        drawing.paintLayers (still.g, VectorSpaceDrawing::dotsLayer, VectorSpaceDrawing::flickeringLayer - 1, getLocalBounds().toFloat());
        p.stillValid = true;
        p.stillPoints = shownPoints;
    }
    const auto fromStill = p.stillValid && p.stillPoints == shownPoints;
    const auto& base = fromStill ? p.still : p.beneath;
    const auto firstLayer = fromStill ? VectorSpaceDrawing::flickeringLayer : VectorSpaceDrawing::dotsLayer;

    // The frame is drawn again in a few rectangles, each on its own, so that no shape is cut to
    // many rectangles; they hold the changed area and some of the polygon's inside between.
    const auto whole = ! p.frameValid;
    juce::RectangleList<int> changed;
    if (whole)
        changed.add (getLocalBounds());
    else
        for (auto r : pendingArea)
            changed.add (r);
    pendingArea.clear();
    p.frameValid = true;

    if (! changed.isEmpty())
    {
        ViewPictureContext frame (p.frame, corner, scale);
        const auto inPixels = [&] (juce::Rectangle<int> area) { return (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels); };
        for (auto area : whole ? changed : drawingArea (changed, getLocalBounds()))
        {
            const auto r = inPixels (area);
            // A rectangle drawn holds some of the polygon's inside that did not change (rows
            // are joined, and span from a row's first changed cell to its last): there the
            // frame already shows what would be drawn. Only the faint fill reaches those pixels
            // (the dots and strokes lie in the strips along the edges, all of them changed), so
            // the fill is cut to the changed cells and the rest of the rectangle left alone.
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
                copyPixels (base, p.frame, r);
            else
                for (auto c : redrawn)
                    copyPixels (base, p.frame, c);

            const auto drawLayers = [&] (int first, int last, bool onlyRedrawn)
            {
                if (first > last)
                    return;
                const juce::Graphics::ScopedSaveState state (frame.g);
                if (onlyRedrawn ? frame.reduceClip (redrawn) : frame.reduceClip (r))
                {
                    frame.drawInView();
                    drawing.paintLayers (frame.g, first, last, r.toFloat() / scale);
                }
            };
            if (allOfIt || firstLayer > VectorSpaceDrawing::fillLayer)
            {
                drawLayers (firstLayer, VectorSpaceDrawing::lastGlowLayer, false);
            }
            else
            {
                drawLayers (firstLayer, VectorSpaceDrawing::fillLayer - 1, false);
                drawLayers (VectorSpaceDrawing::fillLayer, VectorSpaceDrawing::fillLayer, true);
                drawLayers (VectorSpaceDrawing::fillLayer + 1, VectorSpaceDrawing::lastGlowLayer, false);
            }
        }
    }

    // The window copies the frame where it changed, one rectangle at a time (one image draw would
    // cut every gap of the region out of an edge table as large as the view), then, in tiles, any
    // other part of the view it repaints.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    const auto copy = [&] (juce::Rectangle<int> piece)
    {
        g.drawImageTransformed (p.frame.getClippedImage (piece),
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
        return true;

    constexpr int tile = 64;
    const auto wanted = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (pixels);
    for (int y = wanted.getY() - wanted.getY() % tile; y < wanted.getBottom(); y += tile)
        for (int x = wanted.getX() - wanted.getX() % tile; x < wanted.getRight(); x += tile)
        {
            const auto piece = juce::Rectangle<int> (x, y, tile, tile).getIntersection (pixels);
            if (g.clipRegionIntersects ((piece.toFloat() / scale).getSmallestIntegerContainer()))
                copy (piece);
        }
    return true;
}
} // namespace qvl
