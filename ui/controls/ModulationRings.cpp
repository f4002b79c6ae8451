#include "ui/controls/ModulationRings.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/controls/Slider.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
const juce::NormalisableRange<float> bipolarRange (-1.0f, 1.0f);

namespace
{
float readFloat (const juce::var& v)
{
    return v.isVoid() ? 0.0f : (float) (double) v;
}
} // namespace

float modulationAngle (float bipolarValue)
{
    return rotaryAngleRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, bipolarRange.convertTo0to1 (bipolarValue)));
}

juce::Rectangle<float> ringBounds (int width, int height)
{
    const auto m = juce::jmin (width, height);
    return juce::Rectangle<int> ((width - m) / 2 + 2, (height - m) / 2 + 2, juce::jmax (m - 4, 0), juce::jmax (m - 4, 0)).toFloat();
}

namespace
{
juce::Path arcPath (juce::Rectangle<float> b, float start, float end)
{
    juce::Path arc;
    arc.addCentredArc (b.getCentreX(), b.getCentreY(), b.getWidth() / 2.0f, b.getHeight() / 2.0f, 0.0f, modulationAngle (start),
                       modulationAngle (end), true);
    return arc;
}

const juce::PathStrokeType arcStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
} // namespace

const juce::Path& ArcStroke::get (juce::Rectangle<float> bounds, float start, float end, float physicalScale)
{
    if (strokeScale != physicalScale || strokeBounds != bounds || strokeStart != start || strokeEnd != end)
    {
        // As Graphics::strokePath strokes it, at the accuracy the scale asks for.
        stroke.clear();
        arcStrokeType.createStrokedPath (stroke, arcPath (bounds, start, end), {}, physicalScale);
        strokeBounds = bounds;
        strokeStart = start;
        strokeEnd = end;
        strokeScale = physicalScale;
    }
    return stroke;
}

void drawModulationArc (ModulationDrawContext& context, float from, float to)
{
    const auto start = juce::jmax (from, -1.0f);
    const auto end = juce::jmax (start, juce::jmin (to, 1.0f));

    if (context.colourSource != nullptr)
        context.graphics.setColour (findComponentColour (*context.colourSource, ThemeColourId::Normal));
    if (context.arcStroke != nullptr)
        context.graphics.fillPath (
            context.arcStroke->get (context.bounds, start, end, context.graphics.getInternalContext().getPhysicalPixelScaleFactor()));
    else
        context.graphics.strokePath (arcPath (context.bounds, start, end), arcStrokeType);
}

void ArcPicture::paint (juce::Graphics& g, const juce::Component& ring, juce::Rectangle<float> bounds, float from, float to,
                        juce::Colour colour)
{
    if (bounds != drawnBounds || from != drawnFrom || to != drawnTo || colour != drawnColour)
    {
        drawnBounds = bounds;
        drawnFrom = from;
        drawnTo = to;
        drawnColour = colour;
        ++key;
    }

    // The stroke is 1 px wide on the circle: nothing of it lies a pixel beyond the bounds.
    const auto area = bounds.expanded (1.0f).getSmallestIntegerContainer().getIntersection (ring.getLocalBounds());
    cache.paint (g, ring, area, key,
                 [&] (juce::Graphics& target)
                 {
                     target.setColour (colour);
                     ModulationDrawContext context { target, bounds, nullptr, &stroke };
                     drawModulationArc (context, from, to);
                 });
}

void drawModulationDot (ModulationDrawContext& context, float value)
{
    const auto a = modulationAngle (bipolarRange.snapToLegalValue (value));
    const auto& b = context.bounds;
    const auto r = b.getWidth() / 2.0f;

    if (context.colourSource != nullptr)
        context.graphics.setColour (findComponentColour (*context.colourSource, ThemeColourId::Normal));
    const juce::Point<float> centre (b.getCentreX() + r * std::sin (a), b.getCentreY() - r * std::cos (a));
    const auto dot = juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre);
    // A clip of the dot's own size keeps the renderer's work for it small; the pixels are the same.
    // Most dots of a ring lie outside what a frame repaints: asking first spares cutting the clip.
    const auto area = dot.expanded (1.0f).getSmallestIntegerContainer();
    if (! context.graphics.clipRegionIntersects (area))
        return;
    const juce::Graphics::ScopedSaveState state (context.graphics);
    if (context.graphics.reduceClipRegion (area))
        context.graphics.fillEllipse (dot);
}

bool RingPicture::looksDifferent (const RingPicture& other, float radius, float distance) const noexcept
{
    if (drawn != other.drawn || voiceCount != other.voiceCount)
        return true;
    if (! drawn)
        return false;
    if (low != other.low || high != other.high)
        return true;

    for (size_t i = 0; i < voiceCount; ++i)
    {
        // The dots sit on the circle: the chord between the two angles is how far one moved.
        const auto turn = std::abs (modulationAngle (voices[i]) - modulationAngle (other.voices[i]));
        if (2.0f * radius * std::sin (0.5f * turn) >= distance)
            return true;
    }
    return false;
}

juce::Rectangle<int> modulationDotArea (juce::Rectangle<float> bounds, float value)
{
    const auto a = modulationAngle (bipolarRange.snapToLegalValue (value));
    const auto r = bounds.getWidth() / 2.0f;
    const juce::Point<float> centre (bounds.getCentreX() + r * std::sin (a), bounds.getCentreY() - r * std::cos (a));
    // Antialiasing touches only pixels the dot overlaps: nothing beyond its bounds. A larger area
    // would reach into the knob's disc and repaint the knob with the dot.
    return juce::Rectangle<float> (4.0f, 4.0f).withCentre (centre).getSmallestIntegerContainer();
}

void RingRepaints::update (juce::Component& ring, const RingPicture& picture)
{
    // Every change of any mono source reaches every mono ring: most of them draw the same picture.
    if (anyRequested && picture == requested)
        return;

    const auto bounds = ringBounds (ring.getWidth(), ring.getHeight());
    const auto quarterPixel = 0.25f / juce::jmax (0.01f, juce::Component::getApproximateScaleFactorForComponent (&ring));
    if (anyRequested && ! picture.looksDifferent (requested, bounds.getWidth() / 2.0f, quarterPixel))
        return;

    const auto onlyDotsMoved = anyRequested && picture.drawn && requested.drawn && picture.low == requested.low
                               && picture.high == requested.high && picture.voiceCount == requested.voiceCount;
    if (onlyDotsMoved)
    {
        // Dots creep and voices cluster: old and new places that overlap are one rectangle,
        // which keeps the window's region in few pieces (each costs the window a copy, a clear
        // and a clip per component painted). At most two per voice.
        std::array<juce::Rectangle<int>, 32> areas;
        size_t count = 0;
        for (size_t i = 0; i < picture.voiceCount; ++i)
            if (picture.voices[i] != requested.voices[i])
                for (auto value : { requested.voices[i], picture.voices[i] })
                {
                    auto area = modulationDotArea (bounds, value);
                    for (size_t j = 0; j < count;)
                    {
                        if (areas[j].intersects (area))
                        {
                            area = area.getUnion (areas[j]);
                            areas[j] = areas[--count];
                            j = 0;
                        }
                        else
                        {
                            ++j;
                        }
                    }
                    areas[count++] = area;
                }
        for (size_t j = 0; j < count; ++j)
            ring.repaint (areas[j]);
    }
    else
    {
        ring.repaint();
    }

    requested = picture;
    anyRequested = true;
}

MonoModulationVisualizer::MonoModulationVisualizer (IComponentData& data, const ParameterId& id)
    : monoListener (data, id),
      parameterValues (data.getParameterValuesModel())
{
    parameterValues.addCallback (
        id.toIdentifier(),
        [this] (const juce::var& v)
        {
            baseValue = 2.0f * readFloat (v) - 1.0f;
            repaints.update (*this, compute());
        },
        true);
    // Every mono source that changes is reported, whether or not it moves this parameter.
    monoListener.onChange = [this] { repaints.update (*this, compute()); };
    setInterceptsMouseClicks (false, false);
}

MonoModulationVisualizer::~MonoModulationVisualizer()
{
    monoListener.onChange = nullptr;
}

RingPicture MonoModulationVisualizer::compute() const
{
    RingPicture picture;
    auto value = baseValue;
    picture.low = picture.high = baseValue;
    for (size_t k = 0; k < monoListener.amounts.size(); ++k)
    {
        picture.low -= std::abs (monoListener.amounts[k]);
        picture.high += std::abs (monoListener.amounts[k]);
        value += monoListener.contributions[k];
    }

    picture.drawn = picture.low != picture.high;
    picture.voices[0] = value;
    picture.voiceCount = 1;
    return picture;
}

void MonoModulationVisualizer::paint (juce::Graphics& g)
{
    const auto* shown = repaints.shown();
    const auto picture = shown != nullptr ? *shown : compute();
    if (! picture.drawn)
        return;

    // The colour once for arc and dot: looking it up costs more than drawing a dot.
    const auto colour = findComponentColour (*this, ThemeColourId::Normal);
    const auto bounds = ringBounds (getWidth(), getHeight());
    arcPicture.paint (g, *this, bounds, picture.low, picture.high, colour);
    g.setColour (colour);
    ModulationDrawContext context { g, bounds };
    drawModulationDot (context, picture.voices[0]);
}

PolyModulationVisualizer::PolyModulationVisualizer (IComponentData& data, const ParameterId& id)
    : vectorSpaceAccess (data.getVectorSpaceAccess()),
      parameterValues (data.getParameterValuesModel())
{
    parameterValues.addCallback (
        id.toIdentifier(),
        [this] (const juce::var& v)
        {
            baseValue = 2.0f * readFloat (v) - 1.0f;
            repaints.update (*this, compute());
        },
        true);

    for (size_t k = 0; k < depths.size(); ++k)
        parameterValues.addCallback (
            ParameterId { id.base, id.group, polyModulatorNames[k].name }.toIdentifier(),
            [this, k] (const juce::var& v)
            {
                depths[k] = 2.0f * readFloat (v) - 1.0f;
                repaints.update (*this, compute());
            },
            true);

    parameterValues.addCallback (
        identifiers::voiceCount,
        [this] (const juce::var& v)
        {
            const auto count = voiceCountRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, readFloat (v)));
            voiceCount = std::isfinite (count) ? (size_t) juce::jlimit (1L, 16L, std::lround (count)) : 1;
        },
        true);

    setInterceptsMouseClicks (false, false);
    startTimer (16);
}

PolyModulationVisualizer::~PolyModulationVisualizer()
{
    stopTimer();
}

PolyModulationVisualizer::Picture PolyModulationVisualizer::compute() const
{
    Picture picture;
    picture.voices.fill (baseValue);
    picture.low = picture.high = baseValue;

    for (int k = 0; k < (int) depths.size(); ++k)
    {
        // The processing adds depth × position to the 0..1 value, which is twice as far on the
        // bipolar scale.
        const auto reach = 2.0f * depths[(size_t) k];
        picture.low -= std::abs (reach);
        picture.high += std::abs (reach);

        const auto positions = vectorSpaceAccess.getVoicePositions (k);
        for (int i = 0; i < juce::jmin (positions.count, (int) picture.voices.size()); ++i)
            picture.voices[(size_t) i] += reach * positions[i];
    }

    picture.drawn = picture.low != picture.high;
    picture.voiceCount = juce::jmin (voiceCount, picture.voices.size());
    return picture;
}

void PolyModulationVisualizer::timerCallback()
{
    // Still voices leave the ring as it is; the voice count's change shows from here too.
    repaints.update (*this, compute());
}

void PolyModulationVisualizer::paint (juce::Graphics& g)
{
    const auto* shown = repaints.shown();
    const auto picture = shown != nullptr ? *shown : compute();
    if (! picture.drawn)
        return;

    // The colour once for the arc and every dot: looking it up costs more than drawing a dot.
    const auto colour = findComponentColour (*this, ThemeColourId::Normal);
    const auto bounds = ringBounds (getWidth(), getHeight());
    arcPicture.paint (g, *this, bounds, picture.low, picture.high, colour);
    g.setColour (colour);
    ModulationDrawContext context { g, bounds };
    for (size_t i = 0; i < picture.voiceCount; ++i)
        drawModulationDot (context, picture.voices[i]);
}
} // namespace qvl
