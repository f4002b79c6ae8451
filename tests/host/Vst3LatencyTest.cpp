/*
 * Checks through the loaded VST3 that the plug-in's audio matches the latency it reports. For each
 * rate an impulse must reappear exactly at the reported sample, Mix 0 must pass the input delayed
 * bit for bit, switching bypass mid-sine must not shift its phase, and mono and 5.1 layouts must
 * report none. Each test builds its plug-in with prepareFresh, which sets bypass and Mix,
 * prepares, then pumps the message loop until the host sees the table's latency. Audio goes
 * through run in uneven, cycling block lengths, so no block boundary lines up with the latency.
 */
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

using quorvel::test::findParameterWithIdentifier;
using quorvel::test::loadQuorvelVst3;

namespace
{
// The largest block the plug-in is prepared for; every length handed to run stays at or below it.
constexpr int blockSize = 512;

struct RateCase
{
    double sampleRate;
    // Expected delay in samples, e.g. 44100 Hz gives 441 less one, which is 440.
    int latency;
};

// The output stage's look-ahead, read after it is written: 10 ms less one sample.
const RateCase rateCases[] = { { 44100.0, 440 }, { 48000.0, 479 }, { 96000.0, 959 }, { 192000.0, 1919 } };

using Signal = std::vector<std::vector<float>>;

// The plug-in reports latency changes to its host from the message thread; let them land
// (on a loaded machine that can take a while).
void letTheHostHear (juce::AudioPluginInstance& plugin, int expectedLatency)
{
    // The do-while dispatches at least once even when the latency already matches; on timeout it
    // returns quietly and the caller's EXPECT_EQ reports the mismatch.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    do
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    while (plugin.getLatencySamples() != expectedLatency && juce::Time::getMillisecondCounter() < deadline);
}

int latencyAt (double sampleRate)
{
    for (const auto& rate : rateCases)
        if (rate.sampleRate == sampleRate)
            return rate.latency;
    // A rate missing from the table expects zero latency.
    return 0;
}

// Runs a stereo signal through the plug-in in blocks of the given lengths, in turn;
// `beforeBlock` is told where each block starts.
Signal run (juce::AudioPluginInstance& plugin,
            const Signal& input,
            std::initializer_list<int> blockLengths = { blockSize },
            const std::function<void (size_t)>& beforeBlock = {})
{
    Signal output (2);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Copied into a vector so the lengths can be indexed cyclically.
    const std::vector<int> lengths (blockLengths);

    for (size_t start = 0, k = 0; start < input[0].size(); ++k)
    {
        // Lengths repeat in turn, e.g. { 512, 1, 300 } gives 512, 1, 300, 512, …, and the final
        // block is cut to what is left of the input.
        const auto n = std::min ((size_t) lengths[k % lengths.size()], input[0].size() - start);
        if (beforeBlock)
            beforeBlock (start);

        // The buffer is shrunk without reallocating, which works because n never exceeds
        // blockSize; its old content is not kept, since the copy below overwrites it.
        buffer.setSize (2, (int) n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy (buffer.getWritePointer (ch), input[(size_t) ch].data() + start, n * sizeof (float));

        // Processing is in place, so the buffer now holds the output for these n samples.
        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            output[(size_t) ch].insert (output[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        start += n;
    }

    return output;
}

Signal impulse (size_t length, float height)
{
    Signal signal (2, std::vector<float> (length, 0.0f));
    signal[0][0] = height;
    // Opposite signs on the two channels, so an output that swapped or summed them would fail the
    // per-channel checks.
    signal[1][0] = -height;
    return signal;
}

// Quiet enough that the output stage leaves it unscaled; each channel its own phase.
Signal sine (size_t length, float cyclesPerSample)
{
    Signal signal (2, std::vector<float> (length));
    for (size_t i = 0; i < length; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            signal[ch][i] = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * (double) i + (double) ch);
    return signal;
}

bool sameBits (float a, float b)
{
    // Compares bit patterns, so 0.0 and -0.0 differ, which makes it stricter than ==.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// The sample the plug-in should put out at `index` when it only delays.
float shifted (const std::vector<float>& input, size_t index, int latency)
{
    // Example: with latency 479, index 500 expects input[21], and any index below 479 expects
    // silence.
    return index < (size_t) latency ? 0.0f : input[index - (size_t) latency];
}

std::unique_ptr<juce::AudioPluginInstance> prepareFresh (double sampleRate, bool bypassed, std::optional<float> mix = {})
{
    auto plugin = loadQuorvelVst3 (sampleRate, blockSize);
    if (plugin == nullptr)
        return plugin;

    // Bypass and Mix are set before prepareToPlay, and the wait that follows is for the latency
    // this rate should have.
    if (bypassed)
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
    if (mix.has_value())
    {
        auto* parameter = findParameterWithIdentifier (*plugin, "Mix");
        EXPECT_NE (parameter, nullptr);
        // Null makes the caller's ASSERT_NE stop the test, while the EXPECT above names the
        // missing parameter.
        if (parameter == nullptr)
            return nullptr;
        parameter->setValueNotifyingHost (*mix);
    }

    plugin->prepareToPlay (sampleRate, blockSize);
    letTheHostHear (*plugin, latencyAt (sampleRate));
    return plugin;
}
} // namespace

TEST (Vst3Latency, AnImpulseComesOutExactlyAtTheReportedLatency)
{
    for (const auto& rate : rateCases)
    {
        for (const auto bypassed : { false, true })
        {
            SCOPED_TRACE (juce::String (rate.sampleRate) + " Hz" + (bypassed ? ", bypassed" : ""));
            auto plugin = prepareFresh (rate.sampleRate, bypassed);
            ASSERT_NE (plugin, nullptr);
            EXPECT_EQ (plugin->getLatencySamples(), rate.latency);

            // The impulse is followed by 2000 samples beyond the latency, so its arrival and the
            // tail after it are both captured.
            const auto input = impulse ((size_t) rate.latency + 2000, 0.5f);
            // Blocks of 512, 1 and 300 place block starts at uneven offsets relative to the
            // latency.
            const auto output = run (*plugin, input, { blockSize, 1, 300 });

            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Every sample before the latency must be exactly zero, in both modes.
                for (size_t i = 0; i < (size_t) rate.latency; ++i)
                    ASSERT_EQ (output[ch][i], 0.0f) << "channel " << ch << " sample " << i;

                // Bypassed, the impulse alone; processed, the starter chain's response starts there.
                if (bypassed)
                    for (size_t i = (size_t) rate.latency; i < output[ch].size(); ++i)
                        ASSERT_EQ (output[ch][i], shifted (input[ch], i, rate.latency)) << "channel " << ch << " sample " << i;
                else
                    EXPECT_NE (output[ch][(size_t) rate.latency], 0.0f) << "channel " << ch;
            }
        }
    }
}

TEST (Vst3Latency, AtMixZeroTheOutputIsTheInputShiftedBitForBit)
{
    for (const auto& rate : rateCases)
    {
        SCOPED_TRACE (rate.sampleRate);
        auto plugin = prepareFresh (rate.sampleRate, false, 0.0f);
        ASSERT_NE (plugin, nullptr);
        EXPECT_EQ (plugin->getLatencySamples(), rate.latency);

        // At 48000 Hz this is 4 × 479 + 3000 = 4916 samples.
        const auto input = sine ((size_t) rate.latency * 4 + 3000, 0.0123f);
        // One cycle of lengths sums to 923, so block starts drift across the sine's period and the
        // latency.
        const auto output = run (*plugin, input, { blockSize, 1, 77, 333 });

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_TRUE (sameBits (output[ch][i], shifted (input[ch], i, rate.latency))) << "channel " << ch << " sample " << i;
    }
}

TEST (Vst3Latency, SwitchingBypassDuringASineKeepsItsPhase)
{
    // Bypass on and off at block starts, a sine running through all of it.
    const std::pair<size_t, size_t> bypassedStretches[] = { { 2048, 4096 }, { 5120, 5632 }, { 8192, 12288 } };
    auto isBypassedAt = [&] (size_t sample) {
        for (const auto& [from, to] : bypassedStretches)
            if (sample >= from && sample < to)
                return true;
        return false;
    };

    // At Mix 0 both paths put out the input delayed, so every sample is the sine shifted by
    // the latency; with the starter chain, every sample that entered while bypassed is.
    for (const auto mix : { 0.0f, 1.0f })
    {
        SCOPED_TRACE ("mix " + juce::String (mix));
        auto plugin = prepareFresh (48000.0, false, mix);
        ASSERT_NE (plugin, nullptr);
        const auto latency = plugin->getLatencySamples();
        ASSERT_EQ (latency, 479);

        auto* bypass = plugin->getBypassParameter();
        const auto input = sine (16384, 0.0071f);
        // Bypass is set for each block from the sample where that block starts.
        const auto output = run (*plugin, input, { blockSize }, [&] (size_t start) {
            bypass->setValueNotifyingHost (isBypassedAt (start) ? 1.0f : 0.0f);
        });

        size_t compared = 0;
        for (size_t i = (size_t) latency; i < output[0].size(); ++i)
        {
            // Output i carries input i − latency, so at Mix 1 only inputs that entered while
            // bypassed are compared; e.g. output 2527 carries input 2048, the first bypassed one.
            if (mix != 0.0f && ! isBypassedAt (i - (size_t) latency))
                continue;

            for (size_t ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (sameBits (output[ch][i], shifted (input[ch], i, latency))) << "channel " << ch << " sample " << i;
            ++compared;
        }

        // The bypassed stretches hold 2048 + 512 + 4096 = 6656 input samples, and all of them
        // leave within 16384 because 12288 + 479 is smaller; at Mix 0 every sample from the
        // latency onward counts.
        EXPECT_GE (compared, (size_t) 6656);
    }
}

TEST (Vst3Latency, LayoutsWithoutTheOutputStageReportNoneAndBypassUndelayed)
{
    auto plugin = loadQuorvelVst3 (48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        juce::AudioChannelSet layout;
        int latency;
    };

    // Back to stereo last: the layout decides again each time.
    const Case cases[] = { { juce::AudioChannelSet::mono(), 0 },
                           { juce::AudioChannelSet::stereo(), 479 },
                           { juce::AudioChannelSet::create5point1(), 0 },
                           { juce::AudioChannelSet::stereo(), 479 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout.getDescription());
        // Resources are released before each layout change, and prepareToPlay is called again
        // below for the new layout.
        plugin->releaseResources();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.layout);
        layout.outputBuses.add (c.layout);
        ASSERT_TRUE (plugin->setBusesLayout (layout));

        // Bypassed, the output should be the input delayed by the reported latency, which is zero
        // for mono and 5.1.
        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        plugin->prepareToPlay (48000.0, blockSize);
        letTheHostHear (*plugin, c.latency);
        EXPECT_EQ (plugin->getLatencySamples(), c.latency);

        // Two blocks of a signal running through both.
        const auto channels = c.layout.size();
        juce::AudioBuffer<float> input (channels, 2 * blockSize), output (channels, 2 * blockSize);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 2 * blockSize; ++i)
                input.setSample (ch, i, 0.3f * std::sin (0.01f * (float) (i * (ch + 1))) + 0.1f);

        juce::MidiBuffer midi;
        // Two full blocks of blockSize samples each.
        for (int start = 0; start < 2 * blockSize; start += blockSize)
        {
            juce::AudioBuffer<float> block (channels, blockSize);
            for (int ch = 0; ch < channels; ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);
            plugin->processBlock (block, midi);
            for (int ch = 0; ch < channels; ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        // A new prepare keeps what the look-ahead held, so only the samples after it are known.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = c.latency; i < 2 * blockSize; ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - c.latency)) << "channel " << ch << " sample " << i;
    }
}
