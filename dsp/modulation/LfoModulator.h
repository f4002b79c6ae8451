#pragma once

#include "dsp/modulation/ChoiceNames.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace qvl
{
constexpr int numLfos = 6;

enum class LfoShape : int
{
    Sine,
    Cosine,
    Bounce,
    Square,
    Saw,
    Triangle
};

enum class LfoSyncType : int
{
    Free,
    Standard,
    Triplet
};

constexpr int numLfoShapes = 6;
constexpr int numLfoSyncTypes = 3;
constexpr int numLfoSyncDivisions = 10;

extern const ChoiceName lfoShapeNames[numLfoShapes];
extern const ChoiceName lfoSyncTypeNames[numLfoSyncTypes];

struct LfoSyncDivision
{
    int64_t index;
    double lengthInBeats;
};

// Note lengths from the longest to the shortest; Standard lengths sit on even rows, their
// triplets (two thirds as long) on the odd row after them.
extern const LfoSyncDivision lfoSyncDivisions[numLfoSyncDivisions];

// 0..5 Hz, skewed so that the middle of the knob is 0.5 Hz.
extern const juce::NormalisableRange<float> lfoFrequencyRange;

// One LFO: free running at `rate` or locked to the host's beat. Plain state, driven by its
// LfoModulatorController and advanced once per chunk on the audio thread.
struct LfoModulator
{
    bool enabled = true;
    float scale = 1.0f;
    int shape = (int) LfoShape::Sine;
    double sampleRate = 0.0;
    uint64_t syncType = (uint64_t) LfoSyncType::Free;
    uint64_t syncDivisionIndex = 6;
    float rate = 0.25f;
    double phase = 0.0;

    // The output at the current phase, -scale..scale; 0 while disabled.
    float getValue() const noexcept;

    // Moves the phase past one chunk: free LFOs by rate and length, synced ones to the
    // beat position at the chunk's start.
    void advance (int chunkLengthSamples, double chunkPositionBeats) noexcept;

    // A uniform start phase in [0, 1) from this LFO's own generator, so the audio thread
    // never shares a generator or takes a lock for it.
    void randomisePhase() noexcept;
    void seed (int64_t seedValue) noexcept { random.setSeed (seedValue); }

private:
    juce::Random random { 1 };
};
} // namespace qvl
