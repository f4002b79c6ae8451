/*
 * Tests the diffuser effect. They check the fixed set of Hadamard matrices, then drive a
 * DiffuserProcessor one sample at a time. Each delay line must record its input plus feedback of
 * the delayed signals, mixed through the matrix and scaled by 1 / sqrt (order).
 * prepareOneSampleDelay puts every voice at a one-sample delay and runs a silent block so the
 * delay-time glides settle before any check. lastWritten reads the line just behind its write
 * point to see what the last process call stored. Further tests cover mix 0, feedback 0, the 4 ms
 * time glide, NaN containment and how the Parameters object writes the instances and voices in
 * use.
 */
#include "dsp/effects/DiffuserProcessor.h"
#include "dsp/effects/HadamardMatrix.h"
#include "dsp/modulation/VectorSpaceProcessor.h"

#include "EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using qvl::effecttest::makeBuffers;

// Every voice at a one-sample delay (Time 0) with the given feedback and mix, glides settled.
void prepareOneSampleDelay (qvl::DiffuserProcessor& diffuser, int numVoices, float feedback, float mix)
{
    diffuser.prepare (48000.0);
    auto& bank = diffuser.getVoices();

    for (int v = 0; v < numVoices; ++v)
    {
        // Time 0 gives a delay of one sample (the glide test reads getCurrent() as 1 afterwards),
        // so each output sample is the line's previous write.
        bank[v].delayTime.setTarget (bank.toDelaySamples (0.0f));
        bank[v].feedback = feedback;
        bank[v].mix = mix;
    }

    // 1024 samples are far longer than the 192-sample glide, so every delayTime sits at its target
    // and the lines hold only zeros when a test starts.
    auto silence = makeBuffers (numVoices, 1024);
    diffuser.process (silence);
}

float lastWritten (const qvl::DiffuserProcessor& diffuser, int voice)
{
    // A read one sample back returns the most recent write, which is what the preceding process
    // call fed into the line.
    return diffuser.getVoices()[voice].delayLine.read (1.0f);
}
} // namespace

TEST (HadamardMatrices, HoldExactlyTheOrdersUpToSixteen)
{
    // The map holds exactly five orders, so any voice count is served by one of them.
    EXPECT_EQ (qvl::hadamardMatrices.size(), 5u);

    for (const uint64_t order : { 1u, 2u, 4u, 8u, 16u })
    {
        ASSERT_EQ (qvl::hadamardMatrices.count (order), 1u) << order;
        const auto& matrix = qvl::hadamardMatrices.at (order);
        EXPECT_EQ (matrix.order, order);

        const auto n = (int) order;
        for (int r = 0; r < n; ++r)
        {
            for (int c = 0; c < n; ++c)
            {
                EXPECT_EQ (std::abs (matrix.values[r][c]), 1.0f);
                // Sylvester's construction is symmetric and starts every row and column with +1.
                EXPECT_EQ (matrix.values[r][c], matrix.values[c][r]);
            }
            EXPECT_EQ (matrix.values[r][0], 1.0f);

            // Rows are orthogonal: H Hᵀ = n I.
            for (int q = 0; q < n; ++q)
            {
                // Exact float equality is fine here: every product is ±1, and sums of at most 16
                // of them are small integers, which floats hold exactly.
                float dot = 0.0f;
                for (int c = 0; c < n; ++c)
                    dot += matrix.values[r][c] * matrix.values[q][c];
                EXPECT_EQ (dot, r == q ? (float) n : 0.0f) << order << " rows " << r << ", " << q;
            }
        }
    }

    // The explicit order-4 table pins the row order, not just the symmetry and orthogonality
    // properties checked above.
    const float order4[4][4] = { { 1, 1, 1, 1 }, { 1, -1, 1, -1 }, { 1, 1, -1, -1 }, { 1, -1, -1, 1 } };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ (qvl::hadamardMatrices.at (4).values[r][c], order4[r][c]);
}

TEST (DiffuserProcessor, LinesReceiveInputPlusScaledMatrixFeedback)
{
    // N voices use the smallest power-of-two order not below N, scaled by 1 / sqrt (order).
    const std::pair<int, float> cases[] = { { 1, 1.0f }, { 2, 0.70710677f }, { 3, 0.5f }, { 5, 0.35355339f }, { 16, 0.25f } };
    // Worked case: 3 voices use order 4, so the scale is 1 / sqrt (4) = 0.5.
    const auto fb = 0.6f;

    for (const auto& [numVoices, scale] : cases)
    {
        qvl::DiffuserProcessor diffuser;
        prepareOneSampleDelay (diffuser, numVoices, fb, 1.0f);
        // Only the top-left numVoices × numVoices corner of the matrix enters the expected sum,
        // because the inner loop stops at numVoices.
        const auto order = (int) juce::nextPowerOfTwo (numVoices);
        const auto& h = qvl::hadamardMatrices.at ((uint64_t) order).values;

        // First sample: lines are silent, so each records x (1 + fb).
        auto buffers = makeBuffers (numVoices, 1);
        std::vector<float> first, second;
        for (int v = 0; v < numVoices; ++v)
        {
            first.push_back (0.1f * (float) (v + 1));
            buffers[v][0] = first.back();
        }
        // The lines are empty, so the delayed signal is 0. Voice 0 records 0.1 · (1 + 0.6) = 0.16.
        diffuser.process (buffers);

        for (int v = 0; v < numVoices; ++v)
            EXPECT_FLOAT_EQ (lastWritten (diffuser, v), first[(size_t) v] * (1.0f + fb));

        // Second sample: what came back one sample later is mixed through the matrix.
        std::vector<float> delayed;
        for (int v = 0; v < numVoices; ++v)
        {
            // With a one-sample delay, the value written on the first sample is exactly what comes
            // back now.
            delayed.push_back (first[(size_t) v] * (1.0f + fb));
            second.push_back (-0.05f * (float) (v + 2));
            buffers[v][0] = second.back();
        }
        diffuser.process (buffers);

        for (int v = 0; v < numVoices; ++v)
        {
            auto sum = 0.0f;
            for (int j = 0; j < numVoices; ++j)
                sum += h[v][j] * delayed[(size_t) j];

            const auto x = second[(size_t) v];
            // For a single voice, H = 1, scale 1, delayed 0.16 and x = -0.1, so the expected value
            // is -0.1 + 0.6 · (-0.1 + 0.16) = -0.064.
            EXPECT_NEAR (lastWritten (diffuser, v), x + fb * (x + scale * sum), 1.0e-6f) << numVoices << " voice " << v;
            // Mix 1 puts out the voice's own delayed signal.
            EXPECT_FLOAT_EQ (buffers[v][0], delayed[(size_t) v]) << numVoices << " voice " << v;
        }
    }
}

TEST (DiffuserProcessor, MixZeroPassesTheInput)
{
    qvl::DiffuserProcessor diffuser;
    prepareOneSampleDelay (diffuser, 4, 0.9f, 0.0f);

    auto buffers = makeBuffers (4, 300);
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 300; ++i)
            buffers[v][i] = std::sin (0.02f * (float) (i * (v + 1)));
    // This copy of the input is taken before processing, for the bit-exact comparison below.
    auto input = buffers;

    diffuser.process (buffers);

    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ (buffers[v][i], input[v][i]);
}

TEST (DiffuserProcessor, FeedbackZeroActsAsAPlainDelay)
{
    qvl::DiffuserProcessor diffuser;
    prepareOneSampleDelay (diffuser, 3, 0.0f, 1.0f);

    auto buffers = makeBuffers (3, 16);
    for (int v = 0; v < 3; ++v)
        buffers[v][0] = (float) (v + 1);
    diffuser.process (buffers);

    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (buffers[v][i], i == 1 ? (float) (v + 1) : 0.0f) << v << " " << i;
}

TEST (DiffuserProcessor, TimeChangeAlwaysGlidesOverFourMilliseconds)
{
    qvl::DiffuserProcessor diffuser;
    prepareOneSampleDelay (diffuser, 1, 0.0f, 1.0f);
    auto& bank = diffuser.getVoices();
    ASSERT_EQ (bank[0].delayTime.getCurrent(), 1.0f);

    // 4 ms at 48 kHz are 192 samples, however long the blocks before were.
    bank[0].delayTime.setTarget (bank.toDelaySamples (1.0f));
    auto half = makeBuffers (1, 96);
    diffuser.process (half);
    // toDelaySamples (1.0f) gives 2353 samples at 48 kHz, which is 2352 above the start. Halfway
    // through the 192-sample glide it is at 1 + 1176 = 1177.
    EXPECT_NEAR (bank[0].delayTime.getCurrent(), 1.0f + 2352.0f * 0.5f, 0.05f);

    diffuser.process (half);
    EXPECT_NEAR (bank[0].delayTime.getCurrent(), 2353.0f, 0.01f);
}

TEST (DiffuserProcessor, NonFiniteLineIsClearedBeforeItSpreads)
{
    qvl::DiffuserProcessor diffuser;
    prepareOneSampleDelay (diffuser, 4, 1.0f, 0.5f);

    auto buffers = makeBuffers (4, 32);
    buffers[2][5] = std::numeric_limits<float>::quiet_NaN();
    // Feedback 1 over four voices would carry a NaN through the matrix into every line. Only the
    // NaN sample itself, passed on by the 0.5 dry mix, may stay non-finite.
    diffuser.process (buffers);

    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (std::isfinite (buffers[v][i]), v != 2 || i != 5) << v << " " << i;
}

TEST (DiffuserParameters, DeclaresDelayTimeFeedbackMixAndUpdatesTheInstancesInUse)
{
    qvl::ParameterDirector visible, hidden;
    // This is slot 2. Its three visible floats come with 18 hidden ones, six for each visible
    // parameter.
    qvl::DiffuserProcessor::Parameters parameters (2, { visible, hidden });

    const char* names[] = { "DiffuserDelayTime2", "DiffuserFeedback2", "DiffuserMix2" };
    ASSERT_EQ (visible.floats.size(), 3u);
    EXPECT_EQ (hidden.floats.size(), 18u);

    for (size_t k = 0; k < 3; ++k)
    {
        const auto& spec = visible.floats[k];
        EXPECT_EQ (spec.identifier.toString(), juce::String (names[k]) + "_Effect");
        EXPECT_EQ (spec.name, names[k]);
        EXPECT_EQ (spec.defaultValue, 0.5f);

        const exl::Parameter parameter (spec.identifier, spec.name, {}, {}, spec.range, spec.defaultValue, spec.valueToText, {}, {}, 1);
        // The value text is zero-padded to three digits, so 0.25 reads "025%".
        EXPECT_EQ (parameter.getText (0.25f, 10), "025%");
    }

    qvl::DiffuserProcessor processors[2];
    for (auto& processor : processors)
        processor.prepare (44100.0);
    // Only the first of the two processors is linked, so the second must keep its prepared
    // defaults.
    parameters.setInstances (processors, 1);

    visible.floats[0].valueCallback (0.0f);
    visible.floats[1].valueCallback (0.3f);
    visible.floats[2].valueCallback (0.9f);

    qvl::VectorSpaceProcessor spaces[3];
    // Only voices below 2 of the linked instance count as in use.
    parameters.update (spaces, 2);

    for (int k = 0; k < 2; ++k)
    {
        for (int v = 0; v < qvl::maxVoices; ++v)
        {
            const auto inUse = k == 0 && v < 2;
            const auto& voice = processors[k].getVoices()[v];
            // Time 0 becomes a target of one sample. Unlinked instances and unused voices keep 0
            // in every field.
            EXPECT_EQ (voice.delayTime.getTarget(), inUse ? 1.0f : 0.0f);
            EXPECT_EQ (voice.feedback, inUse ? 0.3f : 0.0f);
            EXPECT_EQ (voice.mix, inUse ? 0.9f : 0.0f);
        }
    }
}
