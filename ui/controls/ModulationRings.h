#pragma once

#include "parameters/ParameterId.h"
#include "ui/editor/models/MonoModulatorsModel.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qvl
{
class IComponentData;
class IVectorSpaceAccess;

// Values the rings draw: a parameter's normalised p as 2p - 1, an amount's a as its depth 2a - 1.
extern const juce::NormalisableRange<float> bipolarRange;

struct ModulationDrawContext
{
    juce::Graphics& graphics;
    juce::Rectangle<float> bounds;
    // Gives the colour (its Normal colour) when set.
    const juce::Component* colourSource = nullptr;
};

// The angle of a bipolar value, the knob pointer's for the same position.
float modulationAngle (float bipolarValue);
void drawModulationArc (ModulationDrawContext& context, float from, float to);
void drawModulationDot (ModulationDrawContext& context, float value);

// The square a ring draws on: the largest centred one, 2 px inside.
juce::Rectangle<float> ringBounds (int width, int height);

// The ring of a parameter the ten mono sources modulate: the reachable range and the value now.
class MonoModulationVisualizer : public juce::Component
{
public:
    MonoModulationVisualizer (IComponentData& data, const ParameterId& id);
    ~MonoModulationVisualizer() override;

    void paint (juce::Graphics& g) override;

private:
    MonoModulatorsModel::Listener monoListener;
    exl::ValueTreeCallbacks parameterValues;
    float baseValue = 0.0f;
};

// The ring of an effect parameter the six vector-space outputs modulate voice by voice: the
// reachable range and one dot per active voice, looked at every 16 ms and repainted when it changed.
class PolyModulationVisualizer : public juce::Component, private juce::Timer
{
public:
    PolyModulationVisualizer (IComponentData& data, const ParameterId& id);
    ~PolyModulationVisualizer() override;

    void paint (juce::Graphics& g) override;

    // What one paint draws: the range's ends and each active voice's value.
    struct Picture
    {
        bool drawn = false;
        float low = 0.0f, high = 0.0f;
        std::array<float, 16> voices {};
        size_t voiceCount = 0;

        bool operator== (const Picture& other) const noexcept
        {
            return drawn == other.drawn && low == other.low && high == other.high && voices == other.voices && voiceCount == other.voiceCount;
        }
    };
    Picture compute() const;

private:
    void timerCallback() override;

    IVectorSpaceAccess& vectorSpaceAccess;
    exl::ValueTreeCallbacks parameterValues;
    float baseValue = 0.0f;
    std::array<float, 6> depths {};
    size_t voiceCount = 0;
    // What the last repaint the timer asked for was to show.
    Picture requestedPicture;
    bool anyRequested = false;
};
} // namespace qvl
