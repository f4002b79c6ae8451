/*
 * Tests for LfoModulator covering waveform values, phase advance, random phases and lookup tables.
 * They check the waveform value at set phases and scales, and how advance moves the phase in
 * free-running and tempo-synced modes. They also cover seeded random start phases, the frequency
 * knob's range, and the order of the shape, sync-type and division tables. The tests write the
 * public fields directly and then call getValue or advance, so both read the current fields on
 * each call. Phases are compared with cycleDistance, because a phase just below 1 and a phase of 0
 * are the same point of the cycle.
 */
#include "dsp/modulation/LfoModulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using qvl::LfoShape;
using qvl::LfoSyncType;

namespace
{
// Leaves every other field at its default, so the LFO stays enabled.
qvl::LfoModulator makeLfo (LfoShape shape, double phase, float scale = 1.0f)
{
    qvl::LfoModulator lfo;
    lfo.shape = (int) shape;
    lfo.phase = phase;
    lfo.scale = scale;
    return lfo;
}

// Uses a 48 kHz sample rate; the synced cases below only depend on the beat position passed to
// advance.
qvl::LfoModulator makeSynced (LfoSyncType type, uint64_t row)
{
    qvl::LfoModulator lfo;
    lfo.syncType = (uint64_t) type;
    lfo.syncDivisionIndex = row;
    lfo.sampleRate = 48000.0;
    return lfo;
}

// Distance around the cycle, so that 0.9999999 and 0 count as neighbours.
double cycleDistance (double a, double b)
{
    // For phases in [0, 1) the raw difference lies in [0, 1). Taking the shorter way round turns
    // 0.95 against 0.05 into min (0.9, 0.1) = 0.1.
    const auto d = std::abs (a - b);
    return std::min (d, 1.0 - d);
}
} // namespace

// The default division row 6 is one beat long, per the table test at the end.
TEST (LfoModulator, StartsWithTheProcessorsInitialState)
{
    const qvl::LfoModulator lfo;
    EXPECT_TRUE (lfo.enabled);
    EXPECT_EQ (lfo.scale, 1.0f);
    EXPECT_EQ (lfo.shape, 0);
    EXPECT_EQ (lfo.sampleRate, 0.0);
    EXPECT_EQ (lfo.syncType, 0u);
    EXPECT_EQ (lfo.syncDivisionIndex, 6u);
    EXPECT_EQ (lfo.rate, 0.25f);
    EXPECT_EQ (lfo.phase, 0.0);
}

TEST (LfoModulator, EveryShapeAtKnownPhases)
{
    struct Case
    {
        LfoShape shape;
        double phase;
        float expected;
        float tolerance;
    };

    // The expected values show the sign conventions. Sine is negative in the first half cycle,
    // reaching -1 at 0.25, and Cosine starts near -1. Square jumps from -1 to 1 at exactly 0.5,
    // Saw is 2 times phase minus 1, and Triangle rises from -1 at 0 to 1 at 0.5.
    const Case cases[] = {
        { LfoShape::Sine, 0.0, 0.0f, 2e-5f },
        { LfoShape::Sine, 0.25, -1.0f, 1e-5f },
        { LfoShape::Sine, 0.5, 0.0f, 1e-5f },
        { LfoShape::Sine, 0.75, 1.0f, 1e-5f },
        { LfoShape::Sine, 0.125, -0.7071068f, 1e-5f },
        { LfoShape::Cosine, 0.0, -1.000074f, 2e-6f }, // the approximation overshoots at -pi
        { LfoShape::Cosine, 0.25, 0.0f, 1e-5f },
        { LfoShape::Cosine, 0.5, 1.0f, 1e-5f },
        { LfoShape::Cosine, 0.75, 0.0f, 1e-5f },
        { LfoShape::Bounce, 0.0, -1.0f, 1e-6f },
        { LfoShape::Bounce, 0.25, 0.4142136f, 1e-5f },
        { LfoShape::Bounce, 0.5, 1.0f, 1e-5f },
        { LfoShape::Bounce, 0.999999, -1.0f, 1e-4f },
        { LfoShape::Square, 0.0, -1.0f, 0.0f },
        { LfoShape::Square, 0.4999, -1.0f, 0.0f },
        { LfoShape::Square, 0.5, 1.0f, 0.0f },
        { LfoShape::Square, 0.99, 1.0f, 0.0f },
        { LfoShape::Saw, 0.0, -1.0f, 0.0f },
        { LfoShape::Saw, 0.25, -0.5f, 1e-6f },
        { LfoShape::Saw, 0.5, 0.0f, 1e-6f },
        { LfoShape::Saw, 0.75, 0.5f, 1e-6f },
        { LfoShape::Triangle, 0.0, -1.0f, 0.0f },
        { LfoShape::Triangle, 0.25, 0.0f, 1e-6f },
        { LfoShape::Triangle, 0.5, 1.0f, 1e-6f },
        { LfoShape::Triangle, 0.75, 0.0f, 1e-6f },
    };

    for (const auto& c : cases)
    {
        // Each case runs at scale 1 and at 0.5 against the expected value times the scale, so
        // scale must multiply the output linearly.
        for (const auto scale : { 1.0f, 0.5f })
        {
            const auto lfo = makeLfo (c.shape, c.phase, scale);
            EXPECT_NEAR (lfo.getValue(), c.expected * scale, c.tolerance) << qvl::lfoShapeNames[(int) c.shape].name << " at " << c.phase << " scale " << scale;
        }
    }
}

TEST (LfoModulator, DisabledOrUnknownShapeOutputsZero)
{
    for (int shape = 0; shape < qvl::numLfoShapes; ++shape)
    {
        auto lfo = makeLfo ((LfoShape) shape, 0.1);
        lfo.enabled = false;
        EXPECT_EQ (lfo.getValue(), 0.0f) << shape;
    }

    // Shape numbers outside the six known shapes also give exactly zero.
    for (const auto shape : { -1, 6, 100 })
        EXPECT_EQ (makeLfo ((LfoShape) shape, 0.3).getValue(), 0.0f) << shape;
}

TEST (LfoModulator, ScaleZeroSilencesEveryShape)
{
    for (int shape = 0; shape < qvl::numLfoShapes; ++shape)
        for (const auto phase : { 0.0, 0.3, 0.8 })
            EXPECT_EQ (std::abs (makeLfo ((LfoShape) shape, phase, 0.0f).getValue()), 0.0f) << shape << " at " << phase;
}

// The expected phase is the fractional part of the position divided by the division's length in
// beats. Standard reads the even row of each pair and Triplet the odd row, so Standard row 7 uses
// row 6 (1 beat) and Triplet row 4 uses row 5 (4/3 beats).
TEST (LfoModulator, SyncDivisionsPickStandardAndTripletRows)
{
    struct Case
    {
        LfoSyncType type;
        uint64_t row;
        double beats;
    };

    const Case cases[] = {
        { LfoSyncType::Standard, 0, 8.0 },        { LfoSyncType::Standard, 1, 8.0 },
        { LfoSyncType::Standard, 2, 4.0 },        { LfoSyncType::Standard, 4, 2.0 },
        { LfoSyncType::Standard, 6, 1.0 },        { LfoSyncType::Standard, 7, 1.0 },
        { LfoSyncType::Standard, 8, 0.5 },        { LfoSyncType::Standard, 9, 0.5 },
        { LfoSyncType::Triplet, 0, 16.0 / 3.0 },  { LfoSyncType::Triplet, 1, 16.0 / 3.0 },
        { LfoSyncType::Triplet, 3, 8.0 / 3.0 },   { LfoSyncType::Triplet, 4, 4.0 / 3.0 },
        { LfoSyncType::Triplet, 6, 2.0 / 3.0 },   { LfoSyncType::Triplet, 8, 1.0 / 3.0 },
        { LfoSyncType::Triplet, 9, 1.0 / 3.0 },
    };

    for (const auto& c : cases)
    {
        for (const auto fraction : { 0.0, 0.25, 0.6 })
        {
            auto lfo = makeSynced (c.type, c.row);
            // Starting from 0.9 means a correct result must come from the position, not from the
            // earlier phase.
            lfo.phase = 0.9;
            // A position of three whole cycles plus the fraction must leave the phase at that
            // fraction.
            lfo.advance (480, (3.0 + fraction) * c.beats);
            EXPECT_LT (cycleDistance (lfo.phase, fraction), 1e-9) << "row " << c.row << " type " << (int) c.type;
        }
    }
}

TEST (LfoModulator, SyncedPhaseFollowsTheHostTempo)
{
    // 120 BPM at 48 kHz: one beat is 24000 samples, so a one-beat LFO cycles every 24000.
    const double beatsPerSample = 120.0 / (48000.0 * 60.0);
    auto lfo = makeSynced (LfoSyncType::Standard, 6);

    // Each position is absolute, not a step, so the same LFO can jump back. For example 30000
    // samples is 1.25 beats, giving phase 0.25, and 66000 is 2.75 beats, giving 0.75.
    const std::pair<int, double> cases[] = { { 0, 0.0 }, { 6000, 0.25 }, { 24000, 0.0 }, { 30000, 0.25 }, { 60000, 0.5 }, { 48000 + 18000, 0.75 } };
    for (const auto& [sample, phase] : cases)
    {
        lfo.advance (4800, sample * beatsPerSample);
        EXPECT_LT (cycleDistance (lfo.phase, phase), 1e-9) << sample;
    }
}

TEST (LfoModulator, SyncedPhaseWrapsPreRollAndSurvivesBadPositions)
{
    const std::pair<double, double> cases[] = {
        { -0.25, 0.75 },
        { -3.5, 0.5 },
        { -1e-20, 0.0 }, // would round to exactly 1 after the wrap
        { std::nan (""), 0.0 },
        { INFINITY, 0.0 },
    };

    for (const auto& [position, phase] : cases)
    {
        auto lfo = makeSynced (LfoSyncType::Standard, 6);
        // Negative positions wrap forward into [0, 1): -0.25 gives 0.75 and -3.5 gives 0.5.
        // Positions that are NaN or infinite give a phase of 0.
        lfo.advance (480, position);
        EXPECT_GE (lfo.phase, 0.0) << position;
        EXPECT_LT (lfo.phase, 1.0) << position;
        EXPECT_NEAR (lfo.phase, phase, 1e-12) << position;
    }
}

TEST (LfoModulator, FreePhaseAdvancesByRateAndChunkLength)
{
    qvl::LfoModulator lfo;
    lfo.sampleRate = 48000.0;
    // At 0.5 Hz a chunk of 4800 samples at 48 kHz advances the phase by 0.5 × 4800 / 48000 = 0.05.
    // After 25 chunks the phase is 1.25, which wraps to 0.25.
    lfo.rate = 0.5f;

    for (int chunk = 1; chunk <= 25; ++chunk)
    {
        lfo.advance (4800, 123.0); // the beat position is ignored
        EXPECT_LT (cycleDistance (lfo.phase, std::fmod (chunk * 0.05, 1.0)), 1e-9) << chunk;
        EXPECT_LT (lfo.phase, 1.0);
    }
}

TEST (LfoModulator, FreePhaseResetsInsteadOfSticking)
{
    struct Case
    {
        float rate;
        double sampleRate;
    };

    // A rate of zero, NaN or infinity, or a zero sample rate, makes advance reset the phase to 0
    // rather than keep 0.4.
    const Case cases[] = { { 0.0f, 48000.0 }, { std::nanf (""), 48000.0 }, { 1.0f, 0.0 }, { INFINITY, 48000.0 } };
    for (const auto& c : cases)
    {
        qvl::LfoModulator lfo;
        lfo.rate = c.rate;
        lfo.sampleRate = c.sampleRate;
        lfo.phase = 0.4;
        lfo.advance (4800, 0.0);
        EXPECT_EQ (lfo.phase, 0.0) << c.rate << " Hz at " << c.sampleRate;
    }

    qvl::LfoModulator stuck;
    stuck.phase = std::nan ("");
    stuck.shape = (int) LfoShape::Saw;
    // With a NaN phase, Saw still returns -1, its value at phase 0.
    EXPECT_EQ (stuck.getValue(), -1.0f);
}

TEST (LfoModulator, RandomStartPhaseIsUniformAndSeedable)
{
    qvl::LfoModulator a, b, c;
    a.seed (7);
    b.seed (7);
    c.seed (8);

    double sum = 0.0;
    int differs = 0;
    constexpr int draws = 2000;
    for (int i = 0; i < draws; ++i)
    {
        a.randomisePhase();
        b.randomisePhase();
        c.randomisePhase();
        EXPECT_EQ (a.phase, b.phase);
        EXPECT_GE (a.phase, 0.0);
        EXPECT_LT (a.phase, 1.0);
        differs += a.phase != c.phase ? 1 : 0;
        sum += a.phase;
    }

    // A different seed may match on at most four of 2000 draws, and the mean of a uniform draw in
    // [0, 1) must sit near 0.5.
    EXPECT_GT (differs, draws - 5);
    EXPECT_NEAR (sum / draws, 0.5, 0.05);
}

TEST (LfoModulator, FrequencyRangeMapsTheKnobMiddleToHalfAHertz)
{
    // The range spans 0 to 5 Hz and is not linear: a quarter of the knob gives 0.05 Hz and the
    // middle gives 0.5 Hz.
    const std::pair<float, float> cases[] = { { 0.0f, 0.0f }, { 0.25f, 0.05f }, { 0.5f, 0.5f }, { 0.75f, 1.92f }, { 1.0f, 5.0f } };
    for (const auto& [normalised, hertz] : cases)
        EXPECT_NEAR (qvl::lfoFrequencyRange.convertFrom0to1 (normalised), hertz, 0.005f) << normalised;
}

TEST (LfoModulator, TablesAreInEnumerationOrder)
{
    const char* shapes[] = { "Sine", "Cosine", "Bounce", "Square", "Saw", "Triangle" };
    for (int i = 0; i < qvl::numLfoShapes; ++i)
    {
        // Each table's id equals its position, and the stored length equals the name's strlen.
        EXPECT_EQ (qvl::lfoShapeNames[i].id, i);
        EXPECT_STREQ (qvl::lfoShapeNames[i].name, shapes[i]);
        EXPECT_EQ (qvl::lfoShapeNames[i].length, std::strlen (shapes[i]));
    }

    const char* syncTypes[] = { "Free", "Standard", "Triplet" };
    for (int i = 0; i < qvl::numLfoSyncTypes; ++i)
    {
        EXPECT_EQ (qvl::lfoSyncTypeNames[i].id, i);
        EXPECT_STREQ (qvl::lfoSyncTypeNames[i].name, syncTypes[i]);
        EXPECT_EQ (qvl::lfoSyncTypeNames[i].length, std::strlen (syncTypes[i]));
    }

    for (int i = 0; i < qvl::numLfoSyncDivisions; ++i)
    {
        // Every row's index equals its position, which the sync division lookup relies on.
        EXPECT_EQ (qvl::lfoSyncDivisions[i].index, i);
        // Odd rows are the triplets of the even row before them.
        if (i % 2 == 1)
            EXPECT_DOUBLE_EQ (qvl::lfoSyncDivisions[i].lengthInBeats, qvl::lfoSyncDivisions[i - 1].lengthInBeats * 2.0 / 3.0);
    }
    EXPECT_EQ (qvl::lfoSyncDivisions[0].lengthInBeats, 8.0);
    EXPECT_EQ (qvl::lfoSyncDivisions[8].lengthInBeats, 0.5);
}
