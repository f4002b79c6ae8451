#pragma once

#include "parameters/ParameterId.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/toolkit/PixelCache.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qvl
{
class IComponentData;
class IVectorSpaceAccess;

// Values the rings draw: a parameter's normalised p as 2p - 1, an amount's a as its depth 2a - 1.
extern const juce::NormalisableRange<float> bipolarRange;

// The stroked outline of a ring's arc, kept from paint to paint: stroking the arc is most of a
// ring's paint, and the dots move far more often than the range. Filling the kept outline draws
// the very pixels stroking the arc draws.
class ArcStroke
{
public:
    const juce::Path& get (juce::Rectangle<float> bounds, float start, float end, float physicalScale);

private:
    juce::Path stroke;
    juce::Rectangle<float> strokeBounds;
    float strokeStart = 0.0f, strokeEnd = 0.0f, strokeScale = 0.0f;
};

struct ModulationDrawContext
{
    juce::Graphics& graphics;
    juce::Rectangle<float> bounds;
    // Gives the colour (its Normal colour) when set.
    const juce::Component* colourSource = nullptr;
    // Keeps the arc's outline between paints when set.
    ArcStroke* arcStroke = nullptr;
};

// A ring's arc drawn once into a picture at the window's resolution and copied wherever the
// region being repainted reaches it: the dots move every frame and repaint small places all
// round the ring, where filling the arc's outline walks the whole outline each time. The arc is
// one layer of one colour, so the copy shows the pixels the fill shows.
class ArcPicture
{
public:
    void paint (juce::Graphics& g, const juce::Component& ring, juce::Rectangle<float> bounds, float from, float to, juce::Colour colour);

    // Off, the arc is filled directly every time.
    exl::PixelCache& getCache() noexcept { return cache; }

private:
    exl::PixelCache cache;
    ArcStroke stroke;
    juce::Rectangle<float> drawnBounds;
    float drawnFrom = 0.0f, drawnTo = 0.0f;
    juce::Colour drawnColour;
    juce::int64 key = 0;
};

// The angle of a bipolar value, the knob pointer's for the same position.
float modulationAngle (float bipolarValue);
void drawModulationArc (ModulationDrawContext& context, float from, float to);
void drawModulationDot (ModulationDrawContext& context, float value);

// The square a ring draws on: the largest centred one, 2 px inside.
juce::Rectangle<float> ringBounds (int width, int height);

// What one paint of a ring draws: the range's ends and each dot's value.
struct RingPicture
{
    bool drawn = false;
    float low = 0.0f, high = 0.0f;
    std::array<float, 16> voices {};
    size_t voiceCount = 0;

    bool operator== (const RingPicture& other) const noexcept
    {
        return drawn == other.drawn && low == other.low && high == other.high && voices == other.voices && voiceCount == other.voiceCount;
    }

    // Whether the two pictures differ to the eye on a circle of the radius: any change of the
    // range or the number of dots, or a dot that moved at least the given distance.
    bool looksDifferent (const RingPicture& other, float radius, float distance) const noexcept;
};

// Asks for a repaint of a ring only when what it would draw looks different from what it
// shows: still sources cost nothing, and a dot that crept less than a quarter of a physical
// pixel is not worth a frame (the creep is caught once it adds up). When only dots moved, only
// their old and new places are repainted; the ring then paints the picture it asked for.
class RingRepaints
{
public:
    void update (juce::Component& ring, const RingPicture& picture);
    // What the ring shows: the picture of the last repaint it asked for, if any.
    const RingPicture* shown() const noexcept { return anyRequested ? &requested : nullptr; }

private:
    RingPicture requested;
    bool anyRequested = false;
};

// The pixels a dot at the value covers on a ring drawn in the bounds.
juce::Rectangle<int> modulationDotArea (juce::Rectangle<float> bounds, float value);

// The ring of a parameter the ten mono sources modulate: the reachable range and the value now.
class MonoModulationVisualizer : public juce::Component
{
public:
    MonoModulationVisualizer (IComponentData& data, const ParameterId& id);
    ~MonoModulationVisualizer() override;

    void paint (juce::Graphics& g) override;

    RingPicture compute() const;
    ArcPicture& getArcPicture() noexcept { return arcPicture; }

private:
    MonoModulatorsModel::Listener monoListener;
    exl::ValueTreeCallbacks parameterValues;
    float baseValue = 0.0f;
    RingRepaints repaints;
    ArcPicture arcPicture;
};

// The ring of an effect parameter the six vector-space outputs modulate voice by voice: the
// reachable range and one dot per active voice, looked at every 16 ms and repainted when it changed.
class PolyModulationVisualizer : public juce::Component, private juce::Timer
{
public:
    PolyModulationVisualizer (IComponentData& data, const ParameterId& id);
    ~PolyModulationVisualizer() override;

    void paint (juce::Graphics& g) override;

    using Picture = RingPicture;
    Picture compute() const;
    // What the ring shows now: the picture it last asked to be repainted with.
    const Picture* shownPicture() const noexcept { return repaints.shown(); }
    ArcPicture& getArcPicture() noexcept { return arcPicture; }

private:
    void timerCallback() override;

    IVectorSpaceAccess& vectorSpaceAccess;
    exl::ValueTreeCallbacks parameterValues;
    float baseValue = 0.0f;
    std::array<float, 6> depths {};
    size_t voiceCount = 0;
    RingRepaints repaints;
    ArcPicture arcPicture;
};
} // namespace qvl
