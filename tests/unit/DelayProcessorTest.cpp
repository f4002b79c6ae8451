/*
 * Unit tests for DelayProcessor's voice bank and its Parameters. They cover ring sizes per rate,
 * the mapping from time to delay samples, mix, feedback, time glides, recovery from non-finite
 * input, voices left outside the active count, parameter declarations and update writes, plus a
 * hash of a long scripted run. Most tests bypass Parameters: setVoice writes a voice's targets
 * directly, and settle runs silence so the time glide reaches its target before the signal under
 * test. findFloat does a linear scan for a spec by identifier and returns nullptr when none
 * matches.
 */
#include "dsp/effects/DelayProcessor.h"
#include "dsp/modulation/VectorSpaceProcessor.h"
#include "parameters/ParameterTextFunctions.h"

#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using qvl::effecttest::makeBuffers;

// toDelaySamples maps the 0..1 time to samples at the prepared rate. At 48 kHz, 0 gives 1 and 1
// gives 2353. Feedback and mix are stored as given.
void setVoice (qvl::DelayProcessor::VoiceBank& bank, int v, float time, float feedback, float mix)
{
    bank[v].delayTime.setTarget (bank.toDelaySamples (time));
    bank[v].feedback = feedback;
    bank[v].mix = mix;
}

// Processes silence until every glide has reached its target (4 ms at most before the first
// block), leaving later changes to glide over `numSamples`.
void settle (qvl::DelayProcessor& processor, int numVoices, int numSamples = 1024)
{
    auto silence = makeBuffers (numVoices, numSamples);
    processor.process (silence);
}

exl::FloatParameterSpec* findFloat (qvl::ParameterDirector& director, const char* identifier)
{
    for (auto& spec : director.floats)
        if (spec.identifier.toString() == identifier)
            return &spec;
    return nullptr;
}
} // namespace

TEST (DelayProcessor, LineSizesFollowTheSampleRate)
{
    // Each rate is paired with its ring size, a power of two. 44.1 and 48 kHz share 4096, and both
    // doublings of those rates double it.
    const std::pair<double, int> cases[] = { { 22050.0, 2048 }, { 44100.0, 4096 }, { 48000.0, 4096 }, { 88200.0, 8192 }, { 96000.0, 8192 }, { 192000.0, 16384 } };

    for (const auto& [rate, size] : cases)
    {
        qvl::DelayProcessor processor;
        processor.prepare (rate);

        for (int v = 0; v < qvl::maxVoices; ++v)
            EXPECT_EQ (processor.getVoices()[v].delayLine.getSize(), size) << rate;

        // The longest delay and the sample after it lie inside the ring.
        EXPECT_LT (processor.getVoices().toDelaySamples (1.0f) + 1.0f, (float) size) << rate;
    }
}

TEST (DelayProcessor, TimeSetsTheDelayInSamples)
{
    // Time 0 is one sample; Time 1 at 48 kHz is 1 + 2352 samples.
    const std::pair<float, int> cases[] = { { 0.0f, 1 }, { 1.0f, 2353 }, { 0.5f, 1177 } };

    for (const auto& [time, delay] : cases)
    {
        qvl::DelayProcessor processor;
        processor.prepare (48000.0);
        setVoice (processor.getVoices(), 0, time, 0.0f, 1.0f);
        // Settling first means the impulse below meets a delay already at its target rather than
        // one still gliding.
        settle (processor, 1);

        auto buffers = makeBuffers (1, 4096);
        buffers[0][0] = 1.0f;
        // With mix 1 and feedback 0 the output is fully wet, so the impulse appears once, exactly
        // 1.0 at sample `delay`, and every other sample is 0.
        processor.process (buffers);

        for (int i = 0; i < 4096; ++i)
            EXPECT_EQ (buffers[0][i], i == delay ? 1.0f : 0.0f) << "time " << time << " sample " << i;
    }
}

TEST (DelayProcessor, MixZeroPassesTheInputWhileTheLineRecords)
{
    qvl::DelayProcessor processor;
    processor.prepare (44100.0);
    // Time 0.3 and feedback 0.5 are set, but mix 0 must leave the output bit-identical to the
    // input.
    setVoice (processor.getVoices(), 0, 0.3f, 0.5f, 0.0f);
    settle (processor, 1);

    auto buffers = makeBuffers (1, 600);
    for (int i = 0; i < 600; ++i)
        buffers[0][i] = std::sin (0.01f * (float) i);
    const std::vector<float> input (buffers[0], buffers[0] + 600);

    processor.process (buffers);

    for (int i = 0; i < 600; ++i)
        EXPECT_EQ (buffers[0][i], input[(size_t) i]);

    // After the write, delay 1 is the sample just recorded.
    EXPECT_NE (processor.getVoices()[0].delayLine.read (1.0f), 0.0f);
}

TEST (DelayProcessor, FullFeedbackRepeatsAnImpulseAtFullLevel)
{
    qvl::DelayProcessor processor;
    processor.prepare (48000.0);
    setVoice (processor.getVoices(), 0, 1.0f, 1.0f, 1.0f);
    settle (processor, 1);

    // Four periods plus ten samples give four repeats of the impulse, at 2353, 4706, 7059 and
    // 9412, each exactly 1.0.
    auto buffers = makeBuffers (1, 4 * 2353 + 10);
    buffers[0][0] = 1.0f;
    processor.process (buffers);

    for (int i = 0; i < buffers.getLength(); ++i)
        EXPECT_EQ (buffers[0][i], i > 0 && i % 2353 == 0 ? 1.0f : 0.0f) << i;
}

TEST (DelayProcessor, TimeChangeGlidesOverThePreviousBlockLength)
{
    qvl::DelayProcessor processor;
    processor.prepare (48000.0);
    auto& bank = processor.getVoices();
    setVoice (bank, 0, 0.0f, 0.0f, 1.0f);
    settle (processor, 1, 512);
    // A 512-sample settle covers the initial glide (4 ms at most, 192 samples at 48 kHz), so the
    // current delay is exactly the Time 0 value.
    ASSERT_EQ (bank[0].delayTime.getCurrent(), 1.0f);

    setVoice (bank, 0, 1.0f, 0.0f, 1.0f);
    // The previous block was 512 samples long, so the glide to 2353 spans 512 samples. After 256
    // of them it is halfway: 1 + 2352 * 0.5 = 1177.
    settle (processor, 1, 256);
    EXPECT_NEAR (bank[0].delayTime.getCurrent(), 1.0f + 2352.0f * 0.5f, 0.05f);

    settle (processor, 1, 256);
    EXPECT_NEAR (bank[0].delayTime.getCurrent(), 2353.0f, 0.01f);
}

TEST (DelayProcessor, NonFiniteLineIsClearedAndRecovers)
{
    qvl::DelayProcessor processor;
    processor.prepare (48000.0);
    // Time 0 with feedback 1 feeds each sample straight back. Without clearing, one bad sample
    // would keep the line non-finite.
    setVoice (processor.getVoices(), 0, 0.0f, 1.0f, 0.5f);
    settle (processor, 1);

    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    // The same processor meets NaN and then infinity. This checks that it recovers more than once.
    for (const auto bad : hostile)
    {
        auto buffers = makeBuffers (1, 64);
        for (int i = 0; i < 64; ++i)
            buffers[0][i] = 0.25f;
        buffers[0][10] = bad;
        processor.process (buffers);

        // Only the hostile sample itself passes through the dry path.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (std::isfinite (buffers[0][i]), i != 10) << i;

        auto after = makeBuffers (1, 256);
        for (int i = 0; i < 256; ++i)
            after[0][i] = 0.25f;
        // The following all-finite block must also come out finite, so nothing of the bad sample
        // stays in the line or the feedback.
        processor.process (after);

        for (int i = 0; i < 256; ++i)
            EXPECT_TRUE (std::isfinite (after[0][i])) << i;
    }
}

TEST (DelayProcessor, VoicesBeyondTheActiveCountKeepTheirState)
{
    qvl::DelayProcessor processor;
    processor.prepare (48000.0);
    // Four voices at Time 0 get 1, 2, 3 and 4 as their last samples.
    for (int v = 0; v < 4; ++v)
        setVoice (processor.getVoices(), v, 0.0f, 0.0f, 1.0f);

    auto four = makeBuffers (4, 8);
    for (int v = 0; v < 4; ++v)
        four[v][7] = (float) (v + 1);
    processor.process (four);

    auto one = makeBuffers (1, 8);
    processor.process (one);

    // After a one-voice block, voices 1 to 3 still read their own last sample at delay 1. Their
    // lines were neither written nor cleared.
    for (int v = 1; v < 4; ++v)
        EXPECT_EQ (processor.getVoices()[v].delayLine.read (1.0f), (float) (v + 1)) << v;
}

TEST (DelayParameters, DeclaresTimeFeedbackMixInOrder)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        qvl::ParameterDirector visible, hidden;
        qvl::DelayProcessor::Parameters parameters (slot, { visible, hidden });

        const auto s = juce::String (slot);
        const juce::String names[] = { "DelayTime" + s, "DelayFeedback" + s, "DelayMix" + s };

        ASSERT_EQ (visible.floats.size(), 3u);
        EXPECT_EQ (visible.size(), 3u);

        for (size_t k = 0; k < 3; ++k)
        {
            const auto& spec = visible.floats[k];
            EXPECT_EQ (spec.identifier.toString(), names[k] + "_Effect");
            EXPECT_EQ (spec.name, names[k]);
            EXPECT_EQ (spec.defaultValue, 0.5f);
            EXPECT_EQ (spec.range.start, 0.0f);
            EXPECT_EQ (spec.range.end, 1.0f);

            // The text is read through an exl::Parameter built from the spec, so it uses the
            // spec's valueToText.
            const exl::Parameter parameter (spec.identifier, spec.name, {}, {}, spec.range, spec.defaultValue, spec.valueToText, {}, {}, 1);
            EXPECT_EQ (parameter.getText (0.5f, 10), "050%");
            EXPECT_EQ (parameter.getText (1.0f, 10), "100%");
        }

        // Six modulation amounts per parameter, all private.
        ASSERT_EQ (hidden.floats.size(), 18u);
        // Only the ends of the hidden list are checked: it starts at Time's VectorSpace1X depth
        // and ends at Mix's VectorSpace3Y depth.
        EXPECT_EQ (hidden.floats[0].identifier.toString(), names[0] + "_Effect_VectorSpace1X");
        EXPECT_EQ (hidden.floats[17].identifier.toString(), names[2] + "_Effect_VectorSpace3Y");
    }
}

// Slot 1 has three prepared processors, with only the first two linked. Feedback has a depth of
// 0.5 on VectorSpace1X, and space 0 outputs x = v / 10 per voice.
TEST (DelayParameters, UpdateWritesExactlyTheInstancesAndVoicesInUse)
{
    qvl::ParameterDirector visible, hidden;
    qvl::DelayProcessor::Parameters parameters (1, { visible, hidden });

    qvl::DelayProcessor processors[3];
    for (auto& processor : processors)
        processor.prepare (48000.0);

    parameters.setInstances (processors, 2);

    findFloat (visible, "DelayTime1_Effect")->valueCallback (1.0f);
    findFloat (visible, "DelayFeedback1_Effect")->valueCallback (0.25f);
    findFloat (visible, "DelayMix1_Effect")->valueCallback (0.75f);
    findFloat (hidden, "DelayFeedback1_Effect_VectorSpace1X")->valueCallback (0.5f);

    qvl::VectorSpaceProcessor spaces[3];
    for (int v = 0; v < qvl::maxVoices; ++v)
        spaces[0].output.x[(size_t) v] = (float) v / 10.0f;

    // With five voices, voice 4 of each linked processor gets feedback 0.25 + 0.5 * 0.4 = 0.45.
    // Voices 5 and up keep zero.
    parameters.update (spaces, 5);

    for (int k = 0; k < 3; ++k)
    {
        const auto& bank = processors[k].getVoices();

        for (int v = 0; v < qvl::maxVoices; ++v)
        {
            const auto inUse = k < 2 && v < 5;
            // A voice that update does not touch keeps a delay target of 0 and feedback and mix of
            // 0. The third processor and voices 5 and up show this.
            EXPECT_EQ (bank[v].delayTime.getTarget(), inUse ? 2353.0f : 0.0f) << k << " " << v;
            EXPECT_FLOAT_EQ (bank[v].feedback, inUse ? 0.25f + 0.05f * (float) v : 0.0f) << k << " " << v;
            EXPECT_EQ (bank[v].mix, inUse ? 0.75f : 0.0f) << k << " " << v;
        }
    }

    // No instances linked: nothing to write, nothing to crash.
    parameters.setInstances (nullptr, 4);
    // With a null instance pointer, update is called with a count of 4 and 16 voices. The test
    // passes as long as it returns.
    parameters.update (spaces, 16);
}

// Four voices from the shortest delay (every read inside the block being written) to the
// longest, feedback up to 1, times moved every few blocks (glides reversed mid-way), blocks of
// uneven lengths, a voice count change, a non-finite and a huge sample and a prepare at
// another rate part-way: the output hashes as checked in. Faster reads must keep it bit for bit.
TEST (DelayProcessor, OutputIsAsCheckedIn)
{
    qvl::DelayProcessor processor;
    processor.prepare (48000.0);
    auto& bank = processor.getVoices();

    const float times[] = { 0.0f, 0.01f, 0.5f, 1.0f };
    const float feedbacks[] = { 0.3f, 0.9f, 1.0f, 0.5f };
    const float mixes[] = { 0.5f, 1.0f, 0.25f, 0.7f };
    for (int v = 0; v < 4; ++v)
        setVoice (bank, v, times[v], feedbacks[v], mixes[v]);

    const int lengths[] = { 1, 64, 500, 13, 512, 256, 7, 333, 128, 90 };
    qvl::effecttest::SampleHash hash;
    int64_t position = 0;

    for (int block = 0; block < 400; ++block)
    {
        // The block lengths cycle through ten values from 1 to 512. Between blocks 100 and 159
        // only two voices run, so voices 2 and 3 sit idle.
        const auto n = lengths[block % (int) std::size (lengths)];
        const auto numVoices = block >= 100 && block < 160 ? 2 : 4;

        if (block == 250)
            processor.prepare (44100.0);

        // Every seventh block, starting at block 3, each voice gets a new time target from the
        // magnitude of its own noise value. Some glides therefore turn back before they finish.
        if (block % 7 == 3)
            for (int v = 0; v < 4; ++v)
                bank[v].delayTime.setTarget (bank.toDelaySamples (std::abs (qvl::effecttest::hashNoise (block, (uint64_t) v))));

        auto buffers = makeBuffers (numVoices, n);
        for (int v = 0; v < numVoices; ++v)
            for (int i = 0; i < n; ++i)
                buffers[v][i] = 0.5f * qvl::effecttest::hashNoise (position + i, (uint64_t) v + 10);

        if (block == 40)
            buffers[1][n / 2] = std::numeric_limits<float>::quiet_NaN();
        if (block == 60)
            buffers[2][n / 2] = 3.0e38f;

        processor.process (buffers);
        for (int v = 0; v < numVoices; ++v)
            hash.add (buffers[v], n);
        position += n;
    }

    // On mismatch the message prints the current hash in hex.
    EXPECT_EQ (hash.get(), 0x5b00a5042b573922ull) << std::hex << "now 0x" << hash.get();
}
