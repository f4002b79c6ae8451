#include "ui/controls/VectorSpaceVisualizer.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/ChangeAreas.h"
#include "ui/controls/ChangeCells.h"

#include <cmath>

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
        pictures.frameChanged();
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
    pictures.areaChanged (cells);
}

void VectorSpaceVisualizer::paint (juce::Graphics& g)
{
    if (layoutView)
    {
        drawing.paintLayout (g, shownPoints);
        return;
    }

    if (keptPictures)
    {
        if (pictures.paint (g, shownPoints, glowJitter, stillTicks >= 2))
            return;
        // Not on whole physical pixels: opaque all the same, it draws what lies beneath directly.
        paintBeneath (*this, g);
    }
    drawing.paintVoices (g, shownPoints, glowJitter);
}
} // namespace qvl
