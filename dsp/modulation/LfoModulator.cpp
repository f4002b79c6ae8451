/*
 * Defines the LFO option tables and note lengths, and evaluates and advances one LfoModulator.
 * getValue maps the phase in [0, 1) onto one of six shapes and multiplies by scale. advance either
 * moves the phase by rate over the chunk's duration or sets it from the host beat position modulo
 * the chosen note length. wrapPhase keeps every stored phase in [0, 1).
 */
#include "dsp/modulation/LfoModulator.h"

#include "dsp/kit/FastTrig.h"

#include <cmath>

namespace qvl
{
const ChoiceName lfoShapeNames[numLfoShapes] = {
    { 0, "Sine", 4 }, { 1, "Cosine", 6 }, { 2, "Bounce", 6 }, { 3, "Square", 6 }, { 4, "Saw", 3 }, { 5, "Triangle", 8 },
};

const ChoiceName lfoSyncTypeNames[numLfoSyncTypes] = {
    { 0, "Free", 4 },
    { 1, "Standard", 8 },
    { 2, "Triplet", 7 },
};

// Each pair is a note length and its triplet; for example, row 6 is one beat and row 7 is two
// thirds of a beat.
const LfoSyncDivision lfoSyncDivisions[numLfoSyncDivisions] = {
    { 0, 8.0 }, { 1, 16.0 / 3.0 }, { 2, 4.0 }, { 3, 8.0 / 3.0 }, { 4, 2.0 },
    { 5, 4.0 / 3.0 }, { 6, 1.0 }, { 7, 2.0 / 3.0 }, { 8, 0.5 }, { 9, 1.0 / 3.0 },
};

// Skew log10 (2): normalised 0.5 lands on 0.5 Hz.
const juce::NormalisableRange<float> lfoFrequencyRange (0.0f, 5.0f, 0.0f, 0.30103f);

namespace
{
// Keeps a phase in [0, 1); a non-finite phase would stay stuck forever, so it restarts at 0.
double wrapPhase (double phase) noexcept
{
    if (! std::isfinite (phase))
        return 0.0;

    // For example, -0.25 - floor(-0.25) = -0.25 + 1 = 0.75.
    if (phase >= 1.0 || phase < 0.0)
        phase -= std::floor (phase);

    // Subtracting the floor of a tiny negative phase can round to exactly 1.0 in double, so that
    // case maps to 0.
    return phase < 1.0 ? phase : 0.0;
}
} // namespace

float LfoModulator::getValue() const noexcept
{
    if (! enabled)
        return 0.0f;

    const auto p = std::isfinite (phase) ? (float) phase : 0.0f;
    // Maps phase 0..1 to -pi..pi, so Sine gives 0 at phase 0 and -scale at phase 0.25.
    const auto x = p * 6.2831855f + (-3.1415927f);

    switch (shape)
    {
        case (int) LfoShape::Sine:
            return fastSin (x) * scale;
        case (int) LfoShape::Cosine:
            return fastCos (x) * scale;
        case (int) LfoShape::Bounce:
            // sin(p·pi) rises from 0 to 1 and falls back over the cycle, so the output runs
            // -scale, scale, -scale.
            return (2.0f * fastSin (p * 3.1415927f) - 1.0f) * scale;
        case (int) LfoShape::Square:
            return (p < 0.5f ? -1.0f : 1.0f) * scale;
        case (int) LfoShape::Saw:
            return (2.0f * p - 1.0f) * scale;
        case (int) LfoShape::Triangle:
        {
            // For example, p = 0.75 gives t = 1.5, folded to 0.5, which outputs 0.
            auto t = 2.0f * p;
            if (t >= 1.0f)
                t = 2.0f - t;
            return (2.0f * t - 1.0f) * scale;
        }
        default:
            // An unknown shape outputs 0.
            return 0.0f;
    }
}

void LfoModulator::advance (int chunkLengthSamples, double chunkPositionBeats) noexcept
{
    if (syncType != (uint64_t) LfoSyncType::Free)
    {
        // An out-of-range division index is held at the last row.
        const auto row = std::min<uint64_t> (syncDivisionIndex, numLfoSyncDivisions - 1);
        // Triplet forces an odd row and Standard an even one; row 6 becomes 7 under Triplet, and
        // row 7 becomes 6 under Standard.
        const auto index = syncType == (uint64_t) LfoSyncType::Triplet ? (row | 1u) : (row & ~uint64_t { 1 });
        // For example, with a length of 1 beat, position 2.25 gives phase 0.25, and position -0.25
        // gives -0.25, which wraps to 0.75.
        const auto length = lfoSyncDivisions[index].lengthInBeats;
        // A pre-roll gives a negative remainder; wrapping it keeps the shapes in their cycle.
        phase = wrapPhase (std::fmod (chunkPositionBeats, length) / length);
        // Synced LFOs ignore rate and chunk length.
        return;
    }

    // A NaN rate is not 0: it advances into NaN, which wrapPhase restarts at 0.
    if (rate != 0.0f)
        phase = wrapPhase (phase + (double) rate * ((double) chunkLengthSamples / sampleRate));
    else
        phase = 0.0;
}

// juce::Random::nextDouble returns a value in [0, 1), so no wrap is needed.
void LfoModulator::randomisePhase() noexcept
{
    phase = random.nextDouble();
}
} // namespace qvl
