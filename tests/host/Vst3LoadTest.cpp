/*
 * Loads the built VST3 through the test host and checks what a host sees of it: its description,
 * one stereo input and one stereo output bus, MIDI acceptance, a finite processed block, and a
 * saved state that restores into a second instance. describeQuorvelVst3 supplies the description,
 * and each other test loads its own instance with loadQuorvelVst3, optionally at a given sample
 * rate and block size.
 */
#include "Vst3Host.h"

#include <gtest/gtest.h>

using quorvel::test::describeQuorvelVst3;
using quorvel::test::loadQuorvelVst3;

TEST (Vst3Plugin, DescribesItselfAsTheHostSeesIt)
{
    const auto description = describeQuorvelVst3();
    EXPECT_EQ (description.name, "Quorvel");
    EXPECT_EQ (description.manufacturerName, "ZuvoAudio");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.category, "Fx");
}

TEST (Vst3Plugin, HasOneStereoInputAndOutput)
{
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Quorvel");
    // ASSERT rather than EXPECT, because the getBus calls below index bus 0 of each direction and
    // would otherwise dereference a bus that may not exist.
    ASSERT_EQ (plugin->getBusCount (true), 1);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());

    // A hosted VST3 accepts MIDI when it offers an event input bus ("MIDI Input").
    EXPECT_TRUE (plugin->acceptsMidi());
}

TEST (Vst3Plugin, ProcessesABlockAndRestoresItsState)
{
    auto plugin = loadQuorvelVst3 (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    // Both channels get the same sine of amplitude 0.25. At 0.05 radians per sample, the 256
    // samples cover 12.8 radians, about two periods.
    for (int i = 0; i < 256; ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));

    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    auto& parameters = plugin->getParameters();
    ASSERT_FALSE (parameters.isEmpty());
    auto* changed = parameters.getFirst();
    const auto original = changed->getValue();
    // Moves the first parameter at least 0.4 away from where it was: 0.7 becomes 0.1, and 0.3
    // becomes 0.9. The saved block was taken before this change.
    changed->setValueNotifyingHost (original > 0.5f ? 0.1f : 0.9f);

    auto restored = loadQuorvelVst3 (48000.0, 256);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (restored->getParameters().getFirst()->getValue(), original, 1.0e-6f);

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Saving the restored instance must give exactly the bytes it was loaded from, so a load
    // followed by a save round-trips.
    EXPECT_EQ (again, saved);

    plugin->releaseResources();
}
