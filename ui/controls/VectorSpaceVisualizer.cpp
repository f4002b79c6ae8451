#include "ui/controls/VectorSpaceVisualizer.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ThemeColours.h"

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

void VectorSpaceVisualizer::timerCallback()
{
    readVoicePoints (framePoints);
    if (shownPointsStale || framePoints != shownPoints)
        repaint();
    else if (! layoutView)
        repaintGlow();
}

// Between frames of still voices only the two outer glow strokes change, and they stay within
// half their widest thickness of the polygon's edges: repainting strips along the edges gives
// the same pixels as a whole repaint without filling the polygon's inside again.
void VectorSpaceVisualizer::repaintGlow()
{
    glowArea.clear();
    addGlowArea (shownPoints, glowArea);
    for (auto r : glowArea)
        repaint (r);
}

void VectorSpaceVisualizer::addGlowArea (const std::vector<juce::Point<float>>& points, juce::RectangleList<int>& area)
{
    if (points.size() < 2)
        return;

    constexpr float reach = 10.0f; // half the widest glow (6.75 px), the antialiased rim and slack
    constexpr float piece = 32.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const auto a = points[i];
        const auto b = points[(i + 1) % points.size()];
        const auto pieces = juce::jmax (1, (int) std::ceil (a.getDistanceFrom (b) / piece));
        for (int k = 0; k < pieces; ++k)
        {
            const auto p0 = a + (b - a) * ((float) k / (float) pieces);
            const auto p1 = a + (b - a) * ((float) (k + 1) / (float) pieces);
            area.add (juce::Rectangle<float> (p0, p1).expanded (reach).getSmallestIntegerContainer());
        }
    }
}

void VectorSpaceVisualizer::paint (juce::Graphics& g)
{
    readVoicePoints (framePoints);
    if (layoutView)
        paintLayout (g);
    else
        paintVoices (g);

    if (g.getClipBounds().contains (getLocalBounds()))
    {
        shownPoints = framePoints;
        shownPointsStale = false;
    }
    else if (framePoints != shownPoints)
    {
        shownPointsStale = true;
    }
}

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
    for (auto p : framePoints)
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (p));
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
    const auto& points = framePoints;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
        g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (points[i]));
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
        if (i >= 4)
            thickness *= 0.85f + 0.15f * random.nextFloat();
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
