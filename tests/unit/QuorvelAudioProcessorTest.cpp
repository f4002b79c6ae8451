/*
 * Tests the processor end to end through its public interface: parameter defaults and the starter
 * preset, how the first block builds voices and slot types, latency and bypass delay per channel
 * layout and rate, pass-through when unprepared, finite output and a level ceiling, publication of
 * modulator values gated by openEditorCount, the full parameter set and its saved state, choice
 * round trips, re-preparation with more channels and tempo-synced LFOs against a simulated host
 * transport. Each test builds its own processor, usually prepares it before processing, and reads
 * results through getEngine, getValues and parameter values.
 */
#include "ProcessorTestSupport.h"
#include "dsp/kit/SafeMath.h"
#include "processor/ProcessorIdentifiers.h"

#include <optional>
#include <set>

#include <gtest/gtest.h>

using namespace quorvel::test;

TEST (QuorvelAudioProcessor, AFreshProcessorHoldsTheStarterPresetButItsEngineIsEmpty)
{
    QuorvelAudioProcessor processor;

    EXPECT_FLOAT_EQ (valueOf (processor, "VoiceCount"), 0.2f);
    // 0.833333 is 5/6; the first block below turns it into slot type 5.
    EXPECT_FLOAT_EQ (valueOf (processor, "ProcessorType1"), 0.833333f);
    EXPECT_FLOAT_EQ (valueOf (processor, "Mix"), 1.0f);
    // Parameters hold the starter preset from construction, but the engine is filled only by
    // processing: no voice buffers, every slot type 0 and no preset system slot yet.
    EXPECT_EQ (processor.getEngine().getVoiceBuffers().size(), 0);
    for (int slot = 0; slot < qvl::numSlots; ++slot)
        EXPECT_EQ (processor.getEngine().getSlotType (slot), 0);
    EXPECT_EQ (processor.getPresetSystemSlot(), nullptr);
}

TEST (QuorvelAudioProcessor, TheFirstBlockBringsVoicesAndSlotTypes)
{
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    fillSine (buffer, 0.1f, 0.01f);
    processBlocks (processor, buffer);

    // The starter preset's VoiceCount of 0.2 gives four voices, and the first vector space reports
    // the same count.
    EXPECT_EQ (processor.getEngine().getVoiceBuffers().size(), 4);
    EXPECT_EQ (processor.getEngine().getSlotType (0), 5);
    EXPECT_EQ (processor.getEngine().getSlotType (1), 1);
    EXPECT_EQ (processor.getEngine().getSlotType (2), 3);
    EXPECT_EQ (processor.getVectorSpaces()[0].voiceCount, 4u);

    // Every parameter back to its default gives the default slot types.
    for (const auto& id : processor.getParameterIds())
        processor.getParameter (id)->setValue (processor.getParameter (id)->getDefaultValue());
    // The defaults take effect only on the next block, which rebuilds the slot types and grows the
    // voices to eight.
    processBlocks (processor, buffer);
    EXPECT_EQ (processor.getEngine().getSlotType (0), 3);
    EXPECT_EQ (processor.getEngine().getSlotType (1), 5);
    EXPECT_EQ (processor.getEngine().getSlotType (2), 6);
    EXPECT_EQ (processor.getEngine().getVoiceBuffers().size(), 8);
}

TEST (QuorvelAudioProcessor, VoiceCountExtremes)
{
    // The finite cases agree with 1 + round(normalised × 15): 0 gives 1, 1 gives 16, 0.2 gives 1 +
    // 3 = 4 and 7/15 gives 1 + 7 = 8; NaN comes after 0.2 here and must still leave four.
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 1.0f, 16 }, { 0.2f, 4 }, { std::nanf (""), 4 }, { 7.0f / 15.0f, 8 } };
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (44100.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);

    for (const auto& [normalised, voices] : cases)
    {
        setValue (processor, "VoiceCount", normalised);
        // Cleared each time, since the block is processed in place and would otherwise feed one
        // case's output into the next.
        buffer.clear();
        processBlocks (processor, buffer);
        EXPECT_EQ (processor.getEngine().getVoiceBuffers().size(), voices) << normalised;
    }
}

TEST (QuorvelAudioProcessor, BypassDelaysTwoChannelsByTheLatencyAndPassesOthersBitForBit)
{
    // Two channels keep the output stage's look-ahead, so that bypassing does not move the
    // track against the host's delay compensation; other layouts have none to keep. The
    // same holds for a host that bypasses the processor itself.
    const std::pair<int, int> cases[] = { { 2, 479 }, { 1, 0 }, { 6, 0 } };

    for (const auto& [channels, delay] : cases)
    {
        for (const auto byHost : { false, true })
        {
            SCOPED_TRACE (juce::String (channels) + " channels" + (byHost ? ", bypassed by the host" : ""));
            QuorvelAudioProcessor processor;
            // The channel layout is set before prepareToPlay, since the latency is decided from
            // it.
            processor.setPlayConfigDetails (channels, channels, 48000.0, 256);
            processor.prepareToPlay (48000.0, 256);
            EXPECT_EQ (processor.getLatencySamples(), delay);
            EXPECT_EQ (processor.getBypassParameter(), processor.getParameter (qvl::identifiers::bypass));
            // Each run uses one route only: the bypass parameter here, or processBlockBypassed
            // below, which leaves the parameter untouched.
            if (! byHost)
                processor.getBypassParameter()->setValue (1.0f);

            // Read before any audio, so the check at the end shows that neither kind of bypass
            // advances the beat clock.
            const auto clock = processor.getBeatPosition();
            juce::AudioBuffer<float> buffer (channels, 256);
            juce::MidiBuffer midi;
            std::vector<std::vector<float>> input ((size_t) channels), output ((size_t) channels);

            for (int block = 0; block < 4; ++block)
            {
                // The block offset keeps the sine continuous, so the four blocks form one unbroken
                // input signal.
                fillSine (buffer, 0.7f, 0.013f, block * 256);
                for (int ch = 0; ch < channels; ++ch)
                    input[(size_t) ch].insert (input[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);

                if (byHost)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                for (int ch = 0; ch < channels; ++ch)
                    output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
            }

            for (int ch = 0; ch < channels; ++ch)
            {
                // The expected output is delay zeros followed by the input shortened by delay:
                // with two channels the first 479 output samples are silence and output sample 479
                // is input sample 0.
                auto expected = std::vector<float> ((size_t) delay, 0.0f);
                expected.insert (expected.end(), input[(size_t) ch].begin(), input[(size_t) ch].end() - delay);
                // memcmp demands identical bits, stricter than float equality: it tells 0 from -0.
                EXPECT_EQ (std::memcmp (output[(size_t) ch].data(), expected.data(), sizeof (float) * expected.size()), 0) << channels;
            }
            EXPECT_EQ (processor.getBeatPosition(), clock);
        }
    }
}

TEST (QuorvelAudioProcessor, ReportsTheOutputStageLatencyWhereItRuns)
{
    struct Case
    {
        double sampleRate;
        int inputs, outputs;
        int latency;
    };

    // The host's buffer has as many channels as the wider side.
    const Case cases[] = {
        { 44100.0, 2, 2, 440 }, { 48000.0, 2, 2, 479 }, { 96000.0, 2, 2, 959 }, { 192000.0, 2, 2, 1919 },
        { 48000.0, 1, 2, 479 }, { 48000.0, 2, 1, 479 }, { 48000.0, 1, 1, 0 },   { 96000.0, 6, 6, 0 },
        { 48000.0, 2, 6, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        QuorvelAudioProcessor processor;
        processor.setPlayConfigDetails (c.inputs, c.outputs, c.sampleRate, 512);
        // Before prepareToPlay no latency is reported, whatever the layout.
        EXPECT_EQ (processor.getLatencySamples(), 0);

        processor.prepareToPlay (c.sampleRate, 512);
        // The expected latency grows with the rate and is nonzero only where the wider side is two
        // channels: one in and two out gives 479, two in and six out gives 0.
        EXPECT_EQ (processor.getLatencySamples(), c.latency);

        // A layout change decides again which path runs.
        processor.setPlayConfigDetails (1, 1, c.sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
        processor.setPlayConfigDetails (c.inputs, c.outputs, c.sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency);

        // A rate nothing can be sized from leaves the audio undelayed.
        processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

TEST (QuorvelAudioProcessor, UnpreparedAudioPassesThrough)
{
    // Never prepared, or prepared with a rate nothing can be sized from; bypassed or not,
    // nothing is delayed then.
    const std::optional<double> rates[] = { std::nullopt, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::infinity() };

    for (const auto& rate : rates)
    {
        for (const auto bypass : { false, true })
        {
            QuorvelAudioProcessor processor;
            // Set before any preparation; bypassed or not, the output must equal the input
            // exactly.
            setValue (processor, "Bypass", bypass ? 1.0f : 0.0f);
            if (rate.has_value())
                processor.prepareToPlay (*rate, 256);
            EXPECT_EQ (processor.getLatencySamples(), 0);

            juce::AudioBuffer<float> buffer (2, 256);
            fillSine (buffer, 0.5f, 0.01f);
            // A copy taken before processing, since processBlock overwrites the buffer.
            juce::AudioBuffer<float> input (buffer);
            processBlocks (processor, buffer);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << rate.value_or (-1.0) << " bypass " << bypass;
        }
    }
}

TEST (QuorvelAudioProcessor, EmptySlotsAverageToTheInputAndMixZeroIsDry)
{
    for (const auto mix : { 1.0f, 0.0f, 0.5f })
    {
        QuorvelAudioProcessor processor;
        for (const auto* id : { "ProcessorType1", "ProcessorType2", "ProcessorType3" })
            setValue (processor, id, 0.0f);
        setValue (processor, "Mix", mix);
        // 1.0 asks for the largest voice count, 16 in the extremes test above.
        setValue (processor, "VoiceCount", 1.0f);
        processor.prepareToPlay (48000.0, 4096);

        // Quiet enough that the output stage passes it unscaled, only delayed.
        juce::AudioBuffer<float> buffer (2, 4096);
        fillSine (buffer, 0.1f, 0.003f);
        juce::AudioBuffer<float> input (buffer);
        processBlocks (processor, buffer);

        // The two-channel latency at 48 kHz from the latency tests; the first 479 output samples
        // are left unchecked.
        const int lag = 479;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = lag; i < 4096; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i - lag), 1.0e-5f) << mix << " " << i;
    }
}

TEST (QuorvelAudioProcessor, OddShapesAndSizesStayFinite)
{
    const int channelCounts[] = { 1, 2, 6, 16 };
    // Includes an empty block and a single-sample block.
    const int blockSizes[] = { 0, 1, 7, 512 };

    for (const auto channels : channelCounts)
    {
        QuorvelAudioProcessor processor;
        processor.setPlayConfigDetails (channels, channels, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        // A NaN delay time, with an input at amplitude 2, must still give finite output.
        setValue (processor, "DelayTime0_Effect", std::nanf (""));

        for (const auto size : blockSizes)
        {
            juce::AudioBuffer<float> buffer (channels, size);
            fillSine (buffer, 2.0f, 0.01f);
            // Four blocks per size, so state carried from block to block is exercised as well.
            processBlocks (processor, buffer, 4);
            EXPECT_TRUE (allFinite (buffer)) << channels << " channels, " << size << " samples";
        }
    }
}

TEST (QuorvelAudioProcessor, LoudStereoStaysUnderTheCeiling)
{
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    for (int block = 0; block < 50; ++block)
    {
        // The amplitude is far above the asserted ceiling, and the ceiling is checked on each of
        // the 50 consecutive blocks, the first included.
        fillSine (buffer, 8.0f, 0.01f, block * 512);
        processBlocks (processor, buffer);
        ASSERT_TRUE (allFinite (buffer));
        // Only channel 0 is checked against the ceiling.
        EXPECT_LE (buffer.getMagnitude (0, 512), 2.818383f);
    }
}

TEST (QuorvelAudioProcessor, PublishesOnlyWhileAnEditorIsOpen)
{
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    float mono[qvl::numMonoModulators] {};
    float poly[qvl::numPolyModulators][qvl::maxVoices] {};

    processBlocks (processor, buffer);
    processor.getValues (mono);
    // With no editor open nothing is published, so mono slot 1 stays 0 although the preset holds
    // Macro2 at 1.
    EXPECT_EQ (mono[1], 0.0f);

    // A public counter; above 0 it turns publishing on, seen here from the next block.
    ++processor.openEditorCount;
    processBlocks (processor, buffer);
    processor.getValues (mono);
    // The starter preset holds Macro2 at 1.
    EXPECT_FLOAT_EQ (mono[1], 1.0f);

    for (auto& row : poly)
        std::fill (std::begin (row), std::end (row), -7.0f);
    // The second argument picks the row: only row 3 is overwritten and every other row keeps its
    // -7 marker.
    processor.getValues (poly, 3);
    for (int row = 0; row < qvl::numPolyModulators; ++row)
        EXPECT_EQ (poly[row][0] == -7.0f, row != 3) << row;
    // Out-of-range indices, 99 and -1; the test only requires these calls to return.
    processor.getBaseValues (poly, 99);
    processor.getValues (poly, -1);

    --processor.openEditorCount;
    // With the count back at 0, a changed macro is processed but not published: mono slot 1 keeps
    // the last published 1.
    setValue (processor, "Macro_2", 0.5f);
    processBlocks (processor, buffer);
    processor.getValues (mono);
    EXPECT_FLOAT_EQ (mono[1], 1.0f);
}

TEST (QuorvelAudioProcessor, TheParameterSetIsComplete)
{
    QuorvelAudioProcessor processor;

    int floats = 0, ints = 0, bools = 0, choices = 0;
    for (auto* parameter : processor.getParameters())
    {
        // Choice is tested before bool; VoiceCount is singled out by identifier and everything
        // left counts as a float.
        if (dynamic_cast<exl::ChoiceParameter*> (parameter) != nullptr)
            ++choices;
        else if (dynamic_cast<exl::BoolParameter*> (parameter) != nullptr)
            ++bools;
        else if (dynamic_cast<exl::Parameter*> (parameter)->getParameterID() == "VoiceCount")
            ++ints;
        else
            ++floats;
    }

    EXPECT_EQ (processor.getParameters().size(), 139);
    EXPECT_EQ (floats, 77);
    EXPECT_EQ (ints, 1);
    EXPECT_EQ (bools, 19);
    EXPECT_EQ (choices, 42);
    // getParameterIds lists many more identifiers than the 139 host parameters.
    EXPECT_EQ (processor.getParameterIds().size(), 715u);

    // Host ids are hashes of the identifiers: they must not collide.
    std::set<int> hashes;
    for (auto* parameter : processor.getParameters())
        hashes.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID().hashCode());
    // 139 distinct hashes for 139 parameters means no two host ids collide.
    EXPECT_EQ (hashes.size(), 139u);

    const auto& all = processor.getParameters();
    // Fixed indices pin the parameter order, so inserting a parameter earlier in the list makes
    // these fail.
    EXPECT_EQ (dynamic_cast<exl::Parameter*> (all[76])->getParameterID(), "Mix");
    EXPECT_EQ (dynamic_cast<exl::Parameter*> (all[77])->getParameterID(), "VoiceCount");
    EXPECT_EQ (dynamic_cast<exl::Parameter*> (all[96])->getParameterID(), "Bypass");
    EXPECT_EQ (dynamic_cast<exl::Parameter*> (all[138])->getParameterID(), "ProcessorType3");
}

TEST (QuorvelAudioProcessor, StateOfAFreshProcessorIsTheStarterPresetPlusMix)
{
    QuorvelAudioProcessor processor;
    int size = 0;
    const auto* data = QuorvelAudioProcessor::getStarterPreset (size);
    const juce::String starter (juce::CharPointer_UTF8 (data), (size_t) size);
    // The saved state is the starter text with one Mix line added after Macro_4, in the same CRLF
    // endings and two-space indent.
    const auto expected = starter.replace ("<param id=\"Macro_4\" val=\"0.5\"/>\r\n",
                                        "<param id=\"Macro_4\" val=\"0.5\"/>\r\n  <param id=\"Mix\" val=\"1\"/>\r\n");
    const auto state = stateOf (processor);
    EXPECT_EQ (state.getNumBytesAsUTF8(), 39452u);
    EXPECT_EQ (state, expected);
}

TEST (QuorvelAudioProcessor, EveryChoiceIndexSurvivesASaveAndReload)
{
    QuorvelAudioProcessor processor;
    std::vector<exl::ChoiceParameter*> choices;
    for (const auto& id : processor.getParameterIds())
        if (auto* choice = dynamic_cast<exl::ChoiceParameter*> (processor.getParameter (id)))
            choices.push_back (choice);
    // Matches the 42 choices counted among the host parameters.
    ASSERT_EQ (choices.size(), 42u);

    for (int index = 0; index < 8; ++index)
    {
        for (auto* choice : choices)
        {
            const auto last = choice->getChoices().size() - 1;
            // Each choice gets index min(index, last) normalised over its range: a choice with
            // three entries (last 2) at index 5 gets 2 / 2 = 1, its last entry.
            choice->setValue ((float) std::min (index, last) / (float) last);
        }

        // A new processor loads the saved text, then one block lets its engine take the slot
        // types.
        QuorvelAudioProcessor reloaded;
        const auto saved = stateOf (processor);
        reloaded.setStateInformation (saved.toRawUTF8(), (int) saved.getNumBytesAsUTF8());
        reloaded.prepareToPlay (48000.0, 32);
        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        processBlocks (reloaded, buffer);

        for (auto* choice : choices)
        {
            const auto last = choice->getChoices().size() - 1;
            const auto* copy = reloaded.getParameter (choice->getIdentifier());
            // The reloaded value is taken back to its plain range, then rounded to an index that
            // must match the one set.
            const auto plain = copy->getNormalisableRange().convertFrom0to1 (copy->getValue());
            EXPECT_EQ (qvl::roundToIndex (plain, 0, last), std::min (index, last)) << choice->getParameterID();
        }

        for (int slot = 0; slot < qvl::numSlots; ++slot)
            EXPECT_EQ (reloaded.getEngine().getSlotType (slot), std::min (index, 6)) << slot;
    }
}

TEST (QuorvelAudioProcessor, AutomatingAMacroMovesThePublishedVoices)
{
    QuorvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    ++processor.openEditorCount;
    juce::AudioBuffer<float> buffer (2, 128);

    // Returns row 0 of the published poly values, the row that index 0 selects.
    const auto publishedRow = [&] {
        float values[qvl::numPolyModulators][qvl::maxVoices] {};
        processor.getValues (values, 0);
        return std::vector<float> (std::begin (values[0]), std::end (values[0]));
    };

    // The starter preset lets Macro1 move the first vector space's second transform.
    setValue (processor, "Macro_1", 0.0f);
    // A cleared buffer leaves Macro_1 as the only thing that changes between the two blocks.
    buffer.clear();
    processBlocks (processor, buffer);
    const auto low = publishedRow();

    setValue (processor, "Macro_1", 1.0f);
    buffer.clear();
    processBlocks (processor, buffer);
    // Only a change is required, not a particular value.
    EXPECT_NE (publishedRow(), low);
    --processor.openEditorCount;
}

TEST (QuorvelAudioProcessor, ChannelsThatALaterPrepareBringsSoundAsInAProcessorPreparedForThemAtOnce)
{
    // Every parameter at its default (nothing moves over time), with a delay and a diffuser,
    // whose objects hold delay lines.
    const auto makeProcessor = [] {
        auto processor = std::make_unique<QuorvelAudioProcessor>();
        for (const auto& identifier : processor->getParameterIds())
            if (auto* parameter = processor->getParameter (identifier))
                parameter->setValue (parameter->getDefaultValue());
        // 4/6 selects index 4 of the processor types, as 5/6 gives slot type 5 in the first tests.
        setValue (*processor, "ProcessorType2", 4.0f / 6.0f);
        return processor;
    };

    auto grown = makeProcessor();
    grown->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> stereo (2, 256);
    fillSine (stereo, 0.3f, 0.01f);
    // Four stereo blocks give the grown processor history before its channel count rises to 11.
    processBlocks (*grown, stereo, 4);
    grown->setPlayConfigDetails (11, 11, 48000.0, 256);
    grown->prepareToPlay (48000.0, 256);

    auto direct = makeProcessor();
    direct->setPlayConfigDetails (11, 11, 48000.0, 256);
    direct->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> a (11, 256), b (11, 256);
    for (int block = 0; block < 8; ++block)
    {
        fillSine (a, 0.3f, 0.01f, block * 256);
        b.makeCopyOf (a);
        const juce::AudioBuffer<float> input (a);
        processBlocks (*grown, a);
        processBlocks (*direct, b);

        // Channels 0 and 1 are skipped, since the grown processor already has history there.
        for (int ch = 2; ch < 11; ++ch)
        {
            for (int i = 0; i < 256; ++i)
            {
                // The channels added by the second preparation must match, bit for bit, those of a
                // processor prepared for 11 channels at once.
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << ", block " << block;
            }
            // From the second block on, sample 100 must differ from the input, so the new channels
            // are really processed, not passed through alike in both.
            if (block > 0)
            {
                EXPECT_NE (a.getSample (ch, 100), input.getSample (ch, 100)) << "channel " << ch << " was processed";
            }
        }
    }
}

// A transport as a host drives it: 120 BPM, playing, the position advancing with every block.
struct HostTransport : juce::AudioPlayHead
{
    // Builds a fresh PositionInfo each call; ppq is set only when hasPosition is true, so the
    // no-position case reports tempo and playing but no position.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        if (hasPosition)
            info.setPpqPosition (ppq);
        return info;
    }

    double ppq = 0.0;
    bool hasPosition = true;
};

TEST (QuorvelAudioProcessor, SyncedLfosFollowTheHostFromTheSongStartAndThroughPreRoll)
{
    constexpr int blockSize = 4800;
    constexpr double blockBeats = 0.2; // 4800 samples at 48 kHz and 120 BPM
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // A Standard-synced saw over 2 beats: its value is 2 p - 1 with p the position's place in
    // the cycle, wrapped into 0..1 (a pre-roll's negative positions included).
    const auto sawAt = [] (double beats) {
        // Worked example: -0.3 beats gives fmod -0.3, then p = -0.15, which the floor lifts to
        // 0.85, so the saw is 0.7.
        auto p = std::fmod (beats, 2.0) / 2.0;
        p -= std::floor (p);
        return (float) (2.0 * p - 1.0);
    };

    struct Case
    {
        const char* name;
        double start;
        bool hasPosition;
        bool followsHost;
    };
    // followsHost is false where the position is NaN or absent, and the processor then counts
    // beats on its own from 0.
    const Case cases[] = {
        { "song start at 0", 0.0, true, true },
        { "pre-roll from -4 beats", -4.0, true, true },
        { "pre-roll from -0.3 beats", -0.3, true, true },
        { "non-finite position", nan, true, false },
        { "no position", 0.0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuorvelAudioProcessor processor;
        HostTransport transport;
        transport.ppq = c.start;
        transport.hasPosition = c.hasPosition;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.setPlayHead (&transport);
        processor.prepareToPlay (48000.0, blockSize);
        ++processor.openEditorCount;

        setValue (processor, "SyncType_Lfo1", 0.5f); // Standard
        setValue (processor, "Shape_Lfo1", 0.8f); // Saw
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int block = 0; block < 4; ++block)
        {
            buffer.clear();
            processBlocks (processor, buffer);

            // A chunk's published value is the phase the previous chunk's position set; the
            // first block's comes from the random phase a sync-type change draws.
            if (block > 0)
            {
                // The own clock includes the block it runs in.
                const auto previousPosition = c.followsHost ? c.start + (block - 1) * blockBeats : block * blockBeats;
                float mono[qvl::numMonoModulators] {};
                processor.getValues (mono);
                // Mono slot 4 is compared with the saw; the tolerance covers float rounding.
                EXPECT_NEAR (mono[4], sawAt (previousPosition), 1.0e-4f) << "block " << block;
            }

            // The transport moves 0.2 beats per block, as a host would between calls; in the
            // no-position case the processor never sees it.
            transport.ppq += blockBeats;
        }

        // Restored so the counter ends where it started.
        --processor.openEditorCount;
    }
}
