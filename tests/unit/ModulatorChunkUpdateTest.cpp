/*
 * Tests for qvl::updateModulatorsForChunk, which fills one mono array with each macro's value
 * followed by each LFO's value and then moves every LFO on by one chunk. The rig builds the macros
 * and one LFO controller per LFO, all declaring into one pair of directors, and dispatches their
 * defaults as the first block would. Each test then sets parameters by identifier through the
 * value callbacks, runs chunks and reads the mono array and the LFOs' fields. The expectations
 * show LFO outputs are taken from the phase before the advance, and that rate, scale and sync
 * changes take hold within the chunk update.
 */
#include "ModulationTestSupport.h"

#include "dsp/modulation/ModulatorChunkUpdate.h"

#include <cmath>

using quorvel::test::DirectorPair;
using quorvel::test::dispatchDefaults;
using quorvel::test::dispatchPlain;

namespace
{
using Ids = qvl::LfoModulatorController;

// The mono sources as the processor owns them, after the first block's dispatch of defaults.
class MonoSourceRig : public ::testing::Test
{
protected:
    // Each LFO gets its own seed (1 to 6) so their random phases differ, and defaults are
    // dispatched before any test calls set, so every LFO starts from its knobs' default values.
    MonoSourceRig()
    {
        for (size_t i = 0; i < lfos.size(); ++i)
        {
            lfos[i].sampleRate = 48000.0;
            lfos[i].seed ((int64_t) i + 1);
        }

        dispatchDefaults (directors.visible);
        dispatchDefaults (directors.hidden);
    }

    void set (const juce::String& identifier, float plainValue)
    {
        // Tries the visible director first, then the hidden one; the assertion names the
        // identifier when neither has a callback for it. ASSERT_TRUE here only leaves set, not the
        // calling test.
        ASSERT_TRUE (dispatchPlain (directors.visible, identifier, plainValue) || dispatchPlain (directors.hidden, identifier, plainValue)) << identifier;
    }

    // The frequency knob's plain value for a normalised position.
    static float frequencyFor (float normalised) { return normalised * 2.0f - 1.0f; }

    // 4800 samples is 0.1 s at the rig's 48 kHz, so a 0.5 Hz LFO advances its phase by 0.05 per
    // default chunk.
    void runChunk (int length = 4800, double position = 0.0) { qvl::updateModulatorsForChunk (macros, lfos, lfoControllers, length, position, mono); }

    // Members initialise in declaration order: the directors must exist before the macros and
    // controllers declare into them, and lfos must be declared before the controllers that are
    // given its elements.
    DirectorPair directors;
    // The second argument numbers each macro from 1, matching identifiers such as Macro_1.
    std::array<qvl::MacroModulator, qvl::numMacros> macros { qvl::MacroModulator { directors.get(), 1 },
                                                             qvl::MacroModulator { directors.get(), 2 },
                                                             qvl::MacroModulator { directors.get(), 3 },
                                                             qvl::MacroModulator { directors.get(), 4 } };
    std::array<qvl::LfoModulator, qvl::numLfos> lfos {};
    // Controller n gets the identifiers made for LFO n and the LFO at index n - 1.
    std::array<qvl::LfoModulatorController, qvl::numLfos> lfoControllers {
        Ids { directors.get(), Ids::makeParameterIds (1), lfos[0] }, Ids { directors.get(), Ids::makeParameterIds (2), lfos[1] },
        Ids { directors.get(), Ids::makeParameterIds (3), lfos[2] }, Ids { directors.get(), Ids::makeParameterIds (4), lfos[3] },
        Ids { directors.get(), Ids::makeParameterIds (5), lfos[4] }, Ids { directors.get(), Ids::makeParameterIds (6), lfos[5] },
    };
    // Macro values come first; the LFO driving Lfo1 identifiers lands at index numMacros, which
    // these tests read as mono[4].
    float mono[qvl::numMonoModulators] {};
};
} // namespace

// Macro_3 is never set, so its slot must keep its default of 0. Each saw LFO gives 2 * phase - 1
// from its starting phase, e.g. LFO 3 at phase 0.2 gives -0.6, while its phase ends 0.05 further
// on.
TEST_F (MonoSourceRig, YieldsMacrosThenLfoValuesFromBeforeTheAdvance)
{
    set ("Macro_1", 0.25f);
    set ("Macro_2", -1.0f);
    set ("Macro_4", 1.0f);
    for (int n = 1; n <= qvl::numLfos; ++n)
        set ("Shape_Lfo" + juce::String (n), (float) qvl::LfoShape::Saw);

    for (size_t i = 0; i < lfos.size(); ++i)
        lfos[i].phase = 0.1 * (double) i;

    runChunk();

    const float expectedMacros[] = { 0.25f, -1.0f, 0.0f, 1.0f };
    for (int k = 0; k < qvl::numMacros; ++k)
        EXPECT_EQ (mono[k], expectedMacros[k]) << k;

    for (int i = 0; i < qvl::numLfos; ++i)
    {
        EXPECT_NEAR (mono[qvl::numMacros + i], 2.0f * 0.1f * (float) i - 1.0f, 1e-6f) << "Lfo" << i + 1;
        // Default knob: 0.5 Hz for 4800 samples at 48 kHz moves on by 0.05.
        EXPECT_NEAR (lfos[(size_t) i].phase, 0.1 * i + 0.05, 1e-6) << "Lfo" << i + 1;
    }
}

TEST_F (MonoSourceRig, FrequencyKnobSetsRateAndNoteLength)
{
    // hertz is the rate expected within 0.005; standardRow and tripletRow index lfoSyncDivisions
    // for the same knob position.
    struct Case
    {
        float normalised;
        float hertz;
        uint64_t standardRow;
        uint64_t tripletRow;
    };

    const Case cases[] = {
        { 0.0f, 0.0f, 0, 1 },
        { 0.25f, 0.05f, 2, 3 },
        { 0.5f, 0.5f, 4, 5 },
        { 0.7f, 0.0f, 6, 7 },
        { 0.75f, 1.92f, 6, 7 },
        { 1.0f, 5.0f, 8, 9 },
    };

    for (const auto& c : cases)
    {
        set ("Frequency_Lfo1", frequencyFor (c.normalised));
        runChunk();
        EXPECT_NEAR (lfos[0].rate, qvl::lfoFrequencyRange.convertFrom0to1 (c.normalised), 1e-6f) << c.normalised;
        // A zero hertz entry other than at knob 0 means only the range conversion is checked for
        // that case.
        if (c.hertz > 0.0f || c.normalised == 0.0f)
            EXPECT_NEAR (lfos[0].rate, c.hertz, 0.005f) << c.normalised;

        // Two-row sync lengths: Standard uses the even row, Triplet the odd one after it.
        for (const auto& [type, row] : { std::pair { qvl::LfoSyncType::Standard, c.standardRow }, std::pair { qvl::LfoSyncType::Triplet, c.tripletRow } })
        {
            set ("SyncType_Lfo1", (float) type);
            const auto length = qvl::lfoSyncDivisions[row].lengthInBeats;
            // The position is 7.3 division lengths, so a beat-following phase lands at 0.3. The
            // second run is the one checked, because the chunk right after a sync change uses the
            // random phase.
            runChunk (4800, 7.0 * length + 0.3 * length);
            runChunk (4800, 7.0 * length + 0.3 * length);
            EXPECT_NEAR (lfos[0].phase, 0.3, 1e-9) << c.normalised << " row " << row;
        }
        // Sync type goes back to 0 so the next case starts from the same setting.
        set ("SyncType_Lfo1", 0.0f);
    }
}

TEST_F (MonoSourceRig, FreeLfoAtZeroRateHoldsItsStartValue)
{
    // Plain -1 is knob position 0, which maps to 0 Hz.
    set ("Frequency_Lfo1", -1.0f);
    const std::pair<qvl::LfoShape, float> cases[] = {
        { qvl::LfoShape::Sine, 0.0f },      { qvl::LfoShape::Cosine, -1.000074f }, { qvl::LfoShape::Bounce, -1.0f },
        { qvl::LfoShape::Square, -1.0f },   { qvl::LfoShape::Saw, -1.0f },         { qvl::LfoShape::Triangle, -1.0f },
    };

    for (const auto& [shape, value] : cases)
    {
        set ("Shape_Lfo1", (float) shape);
        for (int chunk = 0; chunk < 4; ++chunk)
            runChunk();
        EXPECT_EQ (lfos[0].phase, 0.0);
        // At zero rate the phase stays at 0, so each shape must hold the value it gives at phase
        // 0, within 2e-5.
        EXPECT_NEAR (mono[4], value, 2e-5f) << qvl::lfoShapeNames[(int) shape].name;
    }
}

TEST_F (MonoSourceRig, ScaleKnobAtZeroSilencesTheLfoFromTheSecondChunk)
{
    // Plain -1 on the scale knob gives a scale of 0.
    set ("Scale_Lfo2", -1.0f);
    set ("Shape_Lfo2", (float) qvl::LfoShape::Square);
    lfos[1].phase = 0.0;

    // A square at phase 0 still puts out -1 at full scale; std::abs on the second chunk accepts a
    // negative zero.
    runChunk(); // the first chunk still uses the initial scale
    EXPECT_EQ (mono[5], -1.0f);
    EXPECT_EQ (lfos[1].scale, 0.0f);

    runChunk();
    EXPECT_EQ (std::abs (mono[5]), 0.0f);
}

TEST_F (MonoSourceRig, MacroModulatesAnLfoScale)
{
    set ("Macro_2", 1.0f);
    set ("Scale_Lfo3_Macro2", -1.0f);
    runChunk();
    // With the macro at full and a depth of -1, the third LFO's scale falls from its default of 1
    // to 0.5; the first LFO has no route and keeps 1.
    EXPECT_FLOAT_EQ (lfos[2].scale, 0.5f);
    EXPECT_FLOAT_EQ (lfos[0].scale, 1.0f);
}

TEST_F (MonoSourceRig, LfoModulatingItsOwnRateHearsItsValueFromTheChunkStart)
{
    set ("Shape_Lfo1", (float) qvl::LfoShape::Saw);
    set ("Frequency_Lfo1_Lfo1", 1.0f);
    lfos[0].phase = 0.75; // saw at 0.5

    runChunk();

    EXPECT_FLOAT_EQ (mono[4], 0.5f);
    const auto rate = qvl::lfoFrequencyRange.convertFrom0to1 (0.75f); // knob 0 + 1 * 0.5
    EXPECT_FLOAT_EQ (lfos[0].rate, rate);
    // The phase moves on by the new rate over 0.1 s, wrapped into 0 to 1.
    EXPECT_NEAR (lfos[0].phase, std::fmod (0.75 + rate * 0.1, 1.0), 1e-6);
}

TEST_F (MonoSourceRig, DisabledLfoKeepsRunningSilently)
{
    set ("Enable_Lfo1", 0.0f);
    set ("Shape_Lfo1", (float) qvl::LfoShape::Saw);
    lfos[0].phase = 0.0;

    for (int chunk = 1; chunk <= 3; ++chunk)
    {
        runChunk();
        EXPECT_EQ (mono[4], 0.0f);
        // Disabled, the LFO puts out 0 but its phase still advances 0.05 per chunk, so after three
        // chunks it sits at 0.15.
        EXPECT_NEAR (lfos[0].phase, 0.05 * chunk, 1e-6); // the knob's 0.5 Hz is 0.5000001 in float
    }

    set ("Enable_Lfo1", 1.0f);
    runChunk();
    // Re-enabled, it reads the phase it kept running: 2 * 0.15 - 1 = -0.7.
    EXPECT_NEAR (mono[4], 2.0f * 0.15f - 1.0f, 1e-6f);
}

TEST_F (MonoSourceRig, SyncChangeUsesTheRandomPhaseForOneChunkThenFollowsTheBeat)
{
    set ("Shape_Lfo1", (float) qvl::LfoShape::Saw);
    // A second LFO with the same seed gives the random phase the controller should draw when the
    // sync type changes.
    qvl::LfoModulator reference;
    reference.seed (99);
    lfos[0].seed (99);

    set ("SyncType_Lfo1", (float) qvl::LfoSyncType::Standard);
    reference.randomisePhase();
    // The phase is drawn at dispatch, before any chunk runs.
    EXPECT_EQ (lfos[0].phase, reference.phase);

    runChunk (4800, 2.5); // default knob: row 4, two beats
    EXPECT_NEAR (mono[4], 2.0f * (float) reference.phase - 1.0f, 1e-6f);
    // Position 2.5 over a two-beat division is 1.25 divisions, so the phase snaps to 0.25 after
    // the chunk.
    EXPECT_NEAR (lfos[0].phase, 0.25, 1e-9);

    runChunk (4800, 3.0);
    // The chunk puts out the phase from the previous snap, 2 * 0.25 - 1 = -0.5, then snaps to 3.0
    // / 2 = 1.5, i.e. 0.5.
    EXPECT_NEAR (mono[4], -0.5f, 1e-6f);
    EXPECT_NEAR (lfos[0].phase, 0.5, 1e-9);
}

TEST_F (MonoSourceRig, BadValuesNeverStickInAPhase)
{
    // NaN knob values, a NaN modulation depth, a zero sample rate and a NaN song position are fed
    // in together.
    set ("Frequency_Lfo1", std::nanf (""));
    set ("Scale_Lfo1", std::nanf (""));
    set ("Frequency_Lfo2_Macro1", std::nanf (""));
    set ("Macro_1", 1.0f);
    lfos[2].sampleRate = 0.0;
    set ("SyncType_Lfo4", (float) qvl::LfoSyncType::Triplet);

    for (int chunk = 0; chunk < 3; ++chunk)
    {
        runChunk (4800, std::nan (""));
        for (const auto value : mono)
            EXPECT_TRUE (std::isfinite (value));
        for (const auto& lfo : lfos)
        {
            EXPECT_TRUE (std::isfinite (lfo.phase));
            EXPECT_TRUE (std::isfinite (lfo.rate));
            // Sync division indices must stay within the ten rows 0 to 9 that the frequency cases
            // use.
            EXPECT_LE (lfo.syncDivisionIndex, 9u);
        }
    }
}
