#include "ui/controls/VectorSpaceVisualizer.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace qvl
{
namespace
{
int xSourceOf (int vectorSpace) { return vectorSpace >= 1 && vectorSpace <= 3 ? 2 * (vectorSpace - 1) : 0; }
int ySourceOf (int vectorSpace) { return vectorSpace >= 1 && vectorSpace <= 3 ? 2 * (vectorSpace - 1) + 1 : 1; }
} // namespace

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

void VectorSpaceVisualizer::timerCallback()
{
    readVoicePoints (framePoints);
    const auto glows = [this] { return ! layoutView && shownPoints.size() >= 2; };

    if (! partialRepaints || wholeRepaintNeeded || framePoints.size() != shownPoints.size())
    {
        shownPoints = framePoints;
        wholeRepaintNeeded = false;
        glowJitter = { random.nextFloat(), random.nextFloat() };
        repaint();
        return;
    }

    changedArea.clear();
    if (movedVisibly (shownPoints, framePoints))
    {
        if (layoutView)
            for (const auto* points : { &shownPoints, &framePoints })
                for (auto p : *points)
                    changedArea.add (juce::Rectangle<float> (5.0f, 5.0f).withCentre (p).expanded (2.0f).getSmallestIntegerContainer());
        else
            addSweptArea (shownPoints, framePoints, changedArea);
        shownPoints = framePoints;
    }

    // The two outer glow strokes flicker from frame to frame even while the voices stand still.
    if (glows())
    {
        glowJitter = { random.nextFloat(), random.nextFloat() };
        addGlowArea (shownPoints, changedArea);
    }

    if (! changedArea.isEmpty())
        repaintArea (changedArea);
}

void VectorSpaceVisualizer::repaintArea (const juce::RectangleList<int>& area)
{
    for (auto r : inCells (area, getLocalBounds()))
        repaint (r);
}

namespace
{
// Half the widest glow (6.75 px), its antialiased rim (a physical pixel) and slack; it also
// holds the dots.
constexpr float glowReach = 8.5f;
// Long edges are cut into pieces so that a slanted edge's strip stays narrow.
constexpr float edgePiece = 16.0f;
} // namespace

void VectorSpaceVisualizer::addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area)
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
            area.add (juce::Rectangle<float> (p0, p1).expanded (glowReach).getSmallestIntegerContainer());
        }
    }
}

// A point inside the polygon at one frame and outside at the next was crossed by an edge on its
// way: moving every point in a straight line from its old to its new place, each piece of an
// edge sweeps a patch inside the box of its four end points. Those boxes, widened by the glow's
// reach, hold every pixel the fill, the strokes and the dots can change.
void VectorSpaceVisualizer::addSweptArea (const std::vector<juce::Point<float>>& from, const std::vector<juce::Point<float>>& to,
                                          juce::RectangleList<int>& area)
{
    const auto n = juce::jmin (from.size(), to.size());
    if (n == 1)
        area.add (juce::Rectangle<float> (from[0], to[0]).expanded (glowReach).getSmallestIntegerContainer());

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
            area.add (box.expanded (glowReach).getSmallestIntegerContainer());
        }
    }
}

juce::RectangleList<int> VectorSpaceVisualizer::inCells (const juce::RectangleList<int>& area, juce::Rectangle<int> bounds)
{
    constexpr int maxCells = 64;
    const auto cell = juce::jmax (8, (juce::jmax (bounds.getWidth(), bounds.getHeight()) + maxCells - 1) / maxCells);
    const auto columns = juce::jmin (maxCells, (bounds.getWidth() + cell - 1) / cell);
    const auto rows = juce::jmin (maxCells, (bounds.getHeight() + cell - 1) / cell);

    std::array<juce::uint64, maxCells> marked {};
    for (auto r : area)
    {
        r = r.getIntersection (bounds) - bounds.getPosition();
        if (r.isEmpty())
            continue;
        const auto c0 = r.getX() / cell, c1 = juce::jmin (columns - 1, (r.getRight() - 1) / cell);
        const auto mask = (c1 - c0 + 1 >= 64 ? ~(juce::uint64) 0 : (((juce::uint64) 1 << (c1 - c0 + 1)) - 1)) << c0;
        for (int row = r.getY() / cell; row <= juce::jmin (rows - 1, (r.getBottom() - 1) / cell); ++row)
            marked[(size_t) row] |= mask;
    }

    // Runs of marked cells per row; a run that repeats the one above it lengthens that rectangle.
    juce::RectangleList<int> cells;
    std::vector<juce::Rectangle<int>> open, next;
    for (int row = 0; row <= rows; ++row)
    {
        next.clear();
        for (int c = 0; row < rows && c < columns;)
        {
            if ((marked[(size_t) row] >> c & 1) == 0)
            {
                ++c;
                continue;
            }
            // Gaps of up to two cells are painted through: each gap left out costs the renderer
            // more, cutting it out of every shape drawn, than painting it.
            const auto start = c;
            while (c < columns && ((marked[(size_t) row] >> c & 1) != 0 || (marked[(size_t) row] >> (c + 1) & 1) != 0
                                   || (c + 2 < columns && (marked[(size_t) row] >> (c + 2) & 1) != 0)))
                ++c;
            const juce::Rectangle<int> run (start * cell, row * cell, (c - start) * cell, cell);
            auto above = std::find_if (open.begin(), open.end(), [&] (const juce::Rectangle<int>& o) { return o.getX() == run.getX() && o.getWidth() == run.getWidth(); });
            if (above != open.end())
            {
                next.push_back (above->withHeight (above->getHeight() + cell));
                open.erase (above);
            }
            else
            {
                next.push_back (run);
            }
        }
        for (const auto& o : open)
            cells.addWithoutMerging ((o + bounds.getPosition()).getIntersection (bounds));
        std::swap (open, next);
    }
    return cells;
}

void VectorSpaceVisualizer::paint (juce::Graphics& g)
{
    if (layoutView)
        paintLayout (g);
    else
        paintVoices (g);
}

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
} // namespace

void VectorSpaceVisualizer::paintLayout (juce::Graphics& g)
{
    const auto w = (float) juce::jmax (getWidth() - 20, 0);
    const auto h = (float) juce::jmax (getHeight() - 20, 0);

    g.setColour (findComponentColour (*this, ThemeColourId::Background).darker (0.4f));
    for (int k = 0; k <= 4; ++k)
    {
        const auto x = 10.0f + (float) k * w / 4.0f;
        const auto y = 10.0f + (float) k * h / 4.0f;
        g.fillRect (juce::Rectangle<float> (x, 10.0f, 1.0f, h));
        g.fillRect (juce::Rectangle<float> (10.0f, y, w, 1.0f));
    }

    g.setColour (findComponentColour (*this, ThemeColourId::Disabled).withAlpha ((juce::uint8) 0x40));
    for (auto p : shownPoints)
        fillDot (g, p);
}

void VectorSpaceVisualizer::paintVoices (juce::Graphics& g)
{
    const auto c0 = findComponentColour (*this, ThemeColourId::Normal);
    const auto c1 = findComponentColour (*this, ThemeColourId::Disabled);
    const auto mix = c1.interpolatedWith (c0, 0.5f);
    const auto height = (float) getHeight();
    const juce::ColourGradient gradient (c0, 0.0f, 0.0f, mix, 0.0f, height, false);
    const juce::ColourGradient faint (c0.withAlpha ((juce::uint8) 0x0D), 0.0f, 0.0f, mix.withAlpha ((juce::uint8) 0x0D), 0.0f, height, false);

    g.setGradientFill (gradient);
    auto& path = outline;
    path.clear();
    const auto& points = shownPoints;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
        fillDot (g, points[i]);
    }
    path.closeSubPath();
    path.setUsingNonZeroWinding (true);

    g.setGradientFill (faint);
    g.fillPath (path);

    g.setGradientFill (gradient);
    g.strokePath (path, juce::PathStrokeType (0.5f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    for (int i = 1; i <= 5; ++i)
    {
        const auto alpha = (juce::uint8) juce::roundToInt (255.0 * std::pow (1.0 / (i + 1), 1.75));
        auto thickness = (float) i * 2.7f;
        // The outer two flicker: the jitter is drawn once per frame, so every part of the
        // view painted for one frame shows the same strokes.
        if (i >= 4)
            thickness *= 0.85f + 0.15f * glowJitter[(size_t) (i - 4)];
        g.setColour (c1.withAlpha (alpha));
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    }
}

VectorSpaceVisualizerPair::VectorSpaceVisualizerPair (IComponentData& data, int vectorSpace)
    : layoutVisualizer (data, vectorSpace, true),
      voicesVisualizer (data, vectorSpace, false),
      modulationsState (data.getModulationsModel()),
      xHoverListener (data, xSourceOf (vectorSpace)),
      yHoverListener (data, ySourceOf (vectorSpace)),
      xSource (xSourceOf (vectorSpace)),
      ySource (ySourceOf (vectorSpace))
{
    modulationsState.onChange = [this]
    {
        xEmphasisArea.emphasised = modulationsState.polyShown[(size_t) xSource];
        xEmphasisArea.repaint();
        yEmphasisArea.emphasised = modulationsState.polyShown[(size_t) ySource];
        yEmphasisArea.repaint();
    };

    voicesVisualizer.addMouseListener (&xHoverListener, false);
    voicesVisualizer.addMouseListener (&yHoverListener, false);
    tagVectorSpaceComponent (xEmphasisArea, xSource);
    tagVectorSpaceComponent (yEmphasisArea, ySource);
}

VectorSpaceVisualizerPair::~VectorSpaceVisualizerPair()
{
    voicesVisualizer.removeMouseListener (&yHoverListener);
    voicesVisualizer.removeMouseListener (&xHoverListener);
}

void VectorSpaceVisualizerPair::layout (juce::Rectangle<int>& area)
{
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const juce::Rectangle<int> square (area.getX() + (area.getWidth() - s) / 2, area.getY() + (area.getHeight() - s) / 2, s, s);
    const auto edge = juce::jmin (s, 40);
    const auto length = juce::jmax (s - 80, 0);

    yEmphasisArea.setBounds (square.getX() + (edge - 10) / 2, square.getY() + 40, 10, length);
    xEmphasisArea.setBounds (square.getX() + 40, square.getY() + s - edge + (edge - 10) / 2, length, 10);
    layoutVisualizer.setBounds (square);
    voicesVisualizer.setBounds (square);
    area = {};
}
} // namespace qvl
