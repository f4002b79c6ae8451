/*
 * Tests the Adsr envelope sample by sample. The release falls along 1 - x² and the attack rises
 * along the square root. Each segment starts at its start level and is marked done one sample
 * after its curve reaches its end. Trigger and release act only in their own phases, and a
 * retrigger during the release starts from the current level. An envelope without a sample rate
 * does not move, and bad times still give finite output.
 */
#include "dsp/kit/Adsr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using exl::dsp::Adsr;

namespace
{
// An envelope held at full level (attack done, sustain 1), as the output stage drives it.
Adsr makeSustainedAtOne (double sampleRate, float releaseMs)
{
    // An attack of 0.001 ms is a fraction of a sample at these rates and the decay is zero, so the
    // envelope gives 0, then 1, then the sustain level; eight samples leave it well inside the
    // sustain.
    Adsr envelope;
    envelope.setAttackTime (0.001f);
    envelope.setDecayTime (0.0f);
    envelope.setSustainLevel (1.0f);
    envelope.setReleaseTime (releaseMs);
    envelope.setSampleRate (sampleRate);
    envelope.trigger();

    for (int k = 0; k < 8; ++k)
        envelope.getNextValue();

    return envelope;
}
} // namespace

TEST (Adsr, ReleaseFollowsTheSquaredCurveToZero)
{
    auto envelope = makeSustainedAtOne (48000.0, 100.0f);
    ASSERT_EQ (envelope.getPhase (Adsr::sustainPhase), Adsr::Phase::running);

    envelope.release();
    // 100 ms at 48 kHz is 4800 samples.
    EXPECT_EQ (envelope.getRelease().length, 4800.0f);

    for (int k = 1; k <= 4800; ++k)
    {
        // Traced: the first sample gives x = 0 and 1, sample 2401 gives x = 0.5 and 0.75, and the
        // last gives x = 4799 / 4800, just above 0.
        const auto x = (float) (k - 1) / 4800.0f;
        ASSERT_FLOAT_EQ (envelope.getNextValue(), 1.0f - x * x) << k;
    }

    // The curve has reached zero, yet the phase is still running; only the next sample marks it
    // done.
    EXPECT_EQ (envelope.getNextValue(), 0.0f);
    EXPECT_EQ (envelope.getPhase (Adsr::releasePhase), Adsr::Phase::running);
    EXPECT_EQ (envelope.getNextValue(), 0.0f);
    EXPECT_EQ (envelope.getPhase (Adsr::releasePhase), Adsr::Phase::done);
    EXPECT_EQ (envelope.getNextValue(), 0.0f);
}

TEST (Adsr, SegmentsStartAtTheirLevelsAndCompleteOneSampleAfterTheCurveReachesOne)
{
    struct Case
    {
        double sampleRate;
        float attackMs, decayMs, sustain;
        std::vector<float> values;
    };

    // Traced for the last case: a 2 ms decay at 1 kHz is two samples. The zero attack gives 1, and
    // the decay then gives 1 - x² for x = 0, 0.5 and 1, that is 1, 0.75 and 0, before the sustain
    // level.
    const Case cases[] = {
        // 0.048 samples of attack: the start level, then 1; a zero decay gives the sustain level at once.
        { 48000.0, 0.001f, 0.0f, 0.5f, { 0.0f, 1.0f, 0.5f, 0.5f, 0.5f } },
        { 48000.0, 0.001f, 0.0f, 1.0f, { 0.0f, 1.0f, 1.0f, 1.0f } },
        // A zero-length attack gives its end level first.
        { 48000.0, 0.0f, 0.0f, 0.25f, { 1.0f, 0.25f, 0.25f, 0.25f } },
        // At 1 kHz a millisecond is one sample: one sample of attack, then the sustain level.
        { 1000.0, 1.0f, 0.0f, 0.5f, { 0.0f, 1.0f, 0.5f, 0.5f } },
        // Two samples of decay from 1 to 0 along x²: 1, 0.75, 0, then the sustain level.
        { 1000.0, 0.0f, 2.0f, 0.0f, { 1.0f, 1.0f, 0.75f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        Adsr envelope;
        envelope.setAttackTime (c.attackMs);
        envelope.setDecayTime (c.decayMs);
        envelope.setSustainLevel (c.sustain);
        envelope.setSampleRate (c.sampleRate);
        envelope.trigger();

        for (size_t k = 0; k < c.values.size(); ++k)
            EXPECT_FLOAT_EQ (envelope.getNextValue(), c.values[k]) << "attack " << c.attackMs << " decay " << c.decayMs << " value " << k;
    }
}

TEST (Adsr, AttackRisesAlongTheSquareRoot)
{
    Adsr envelope;
    envelope.setAttackTime (1.0f);
    envelope.setSustainLevel (1.0f);
    envelope.setSampleRate (48000.0);
    envelope.trigger();

    // 1 ms at 48 kHz is 48 samples; sample 12 gives sqrt (0.25) = 0.5, and sample 48 gives 1 while
    // the phase still runs.
    for (int k = 0; k <= 48; ++k)
        EXPECT_FLOAT_EQ (envelope.getNextValue(), std::sqrt ((float) k / 48.0f)) << k;

    EXPECT_EQ (envelope.getPhase (Adsr::attackPhase), Adsr::Phase::running);
    envelope.getNextValue();
    EXPECT_EQ (envelope.getPhase (Adsr::attackPhase), Adsr::Phase::done);
}

TEST (Adsr, TriggerDuringReleaseStartsFromTheCurrentLevel)
{
    auto envelope = makeSustainedAtOne (48000.0, 100.0f);
    envelope.release();

    float level = 0.0f;
    // Half of the 4800-sample release brings the level to about 0.75.
    for (int k = 0; k < 2400; ++k)
        level = envelope.getNextValue();

    envelope.setAttackTime (1.0f);
    envelope.trigger();
    EXPECT_EQ (envelope.getAttack().startValue, level);
    EXPECT_FLOAT_EQ (envelope.getNextValue(), level);
    EXPECT_GT (envelope.getNextValue(), level);
}

TEST (Adsr, TriggerAndReleaseActOnlyInTheirPhases)
{
    Adsr envelope;
    envelope.setAttackTime (10.0f);
    envelope.setReleaseTime (10.0f);
    envelope.setSustainLevel (1.0f);
    envelope.setSampleRate (48000.0);

    // Nothing to release yet.
    envelope.release();
    EXPECT_EQ (envelope.getPhase (Adsr::releasePhase), Adsr::Phase::idle);
    EXPECT_EQ (envelope.getNextValue(), 0.0f);

    envelope.trigger();
    for (int k = 0; k < 100; ++k)
        envelope.getNextValue();

    // A second trigger mid-attack does not restart it.
    const auto counter = envelope.getAttack().counter;
    envelope.trigger();
    EXPECT_EQ (envelope.getAttack().counter, counter);

    envelope.release();
    EXPECT_EQ (envelope.getPhase (Adsr::releasePhase), Adsr::Phase::running);
    // The release starts from wherever the attack had got to.
    EXPECT_EQ (envelope.getRelease().startValue, envelope.getAttack().value);

    // Right after a release there is nothing left to release.
    const auto releaseCounter = envelope.getRelease().counter;
    envelope.getNextValue();
    envelope.release();
    // One sample later the release counter has moved on by one, and the second release did not
    // reset it.
    EXPECT_EQ (envelope.getRelease().counter, releaseCounter + 1.0f);
}

TEST (Adsr, WithoutSampleRateAnAttackStaysAtItsStartLevel)
{
    // No sample rate is set before the trigger.
    Adsr envelope;
    envelope.setAttackTime (1.0f);
    envelope.setSustainLevel (1.0f);
    envelope.trigger();

    for (int k = 0; k < 10; ++k)
        EXPECT_EQ (envelope.getNextValue(), 0.0f);
}

TEST (Adsr, NegativeOrNonFiniteTimesGiveFiniteValues)
{
    // A negative, a NaN and an infinite time, each set for every segment.
    for (const auto time : { -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Adsr envelope;
        envelope.setAttackTime (time);
        envelope.setDecayTime (time);
        envelope.setReleaseTime (time);
        envelope.setSustainLevel (0.5f);
        envelope.setSampleRate (44100.0);
        envelope.trigger();

        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE (std::isfinite (envelope.getNextValue())) << time;

        envelope.release();
        for (int k = 0; k < 10; ++k)
            EXPECT_TRUE (std::isfinite (envelope.getNextValue())) << time;
    }
}
