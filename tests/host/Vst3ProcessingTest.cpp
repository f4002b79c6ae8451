#include "Vst3Host.h"

#include <gtest/gtest.h>

using quorvel::test::findParameter;
using quorvel::test::loadQuorvelVst3;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float ceiling = 2.818383f;

void fillSine (juce::AudioBuffer<float>& buffer, float amplitude, int offset)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, amplitude * std::sin (0.0523f * (float) (i + offset)));
}

// Renders `blocks` blocks of a sine through a fresh instance and returns the output.
std::vector<float> render (juce::AudioPluginInstance& plugin, float amplitude, int blocks)
{
    plugin.prepareToPlay (sampleRate, blockSize);
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        fillSine (buffer, amplitude, b * blockSize);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.insert (output.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }

    plugin.releaseResources();
    return output;
}
} // namespace

TEST (Vst3Processing, OffersTheHostItsPublicParametersOnly)
{
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);

    // The host's list is the plug-in's 139 public parameters, plus the bypass the VST3
    // wrapper adds when the processor names none (ours does, so no extra one).
    const auto& parameters = plugin->getParameters();
    EXPECT_EQ (parameters.size(), 139);

    auto* voices = findParameter (*plugin, "Voices");
    ASSERT_NE (voices, nullptr);
    EXPECT_EQ (voices->getText (voices->getValue(), 64), "4");

    auto* bypass = findParameter (*plugin, "Bypass");
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getText (1.0f, 64), "true");
}

TEST (Vst3Processing, TheStarterChainShapesASineAndStaysUnderTheCeiling)
{
    auto plugin = loadQuorvelVst3 (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    const auto output = render (*plugin, 0.5f, 40);

    double difference = 0.0;
    float peak = 0.0f;
    for (size_t i = 0; i < output.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (output[i]));
        peak = std::max (peak, std::abs (output[i]));
    }

    // Compare the second half of each channel with the dry input it came from.
    const auto half = output.size() / 2;
    for (size_t i = 0; i < half; ++i)
    {
        const auto block = (int) (i / (size_t) (2 * blockSize));
        const auto index = (int) (i % (size_t) blockSize);
        difference += std::abs (output[i] - 0.5f * std::sin (0.0523f * (float) (block * blockSize + index)));
    }

    EXPECT_GT (difference / (double) half, 0.01);
    EXPECT_GT (peak, 0.01f);
    EXPECT_LE (peak, ceiling);
}

TEST (Vst3Processing, TwoFreshInstancesRenderTheSame)
{
    auto first = loadQuorvelVst3 (sampleRate, blockSize);
    auto second = loadQuorvelVst3 (sampleRate, blockSize);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    EXPECT_EQ (render (*first, 0.3f, 20), render (*second, 0.3f, 20));
}

TEST (Vst3Processing, BypassPassesAudioUnchangedButForTheLatency)
{
    auto plugin = loadQuorvelVst3 (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    bypass->setValueNotifyingHost (1.0f);

    plugin->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    fillSine (buffer, 0.8f, 0);
    const juce::AudioBuffer<float> input (buffer);
    plugin->processBlock (buffer, midi);

    // Delayed as much as the processed sound, which the host compensates once it has heard
    // of the latency on its message thread.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (plugin->getLatencySamples() != 479 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    const auto latency = plugin->getLatencySamples();
    EXPECT_EQ (latency, 479);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency));
}
