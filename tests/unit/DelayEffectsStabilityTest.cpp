/*
 * Typed stability tests that run DelayProcessor and DiffuserProcessor for ten seconds per case.
 * They fail on any non-finite output sample, and on an impulse with feedback 0 that still sounds
 * after the first 200 blocks. staysFinite drives a single linked object in this order: prepare,
 * setInstances, value callbacks, then an update and a process for each block.
 */
#include "dsp/effects/DelayProcessor.h"
#include "dsp/effects/DiffuserProcessor.h"
#include "dsp/modulation/VectorSpaceProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
enum class Signal
{
    noise,
    impulseThenSilence
};

struct Case
{
    double sampleRate;
    float time;
    float feedback;
    Signal signal;
};

// Five rates times two times times two feedbacks times two signals gives 40 cases. Each lies at an
// end of its range.
std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto time : { 0.0f, 1.0f })
            for (const auto feedback : { 0.0f, 1.0f })
                for (const auto signal : { Signal::noise, Signal::impulseThenSilence })
                    cases.push_back ({ rate, time, feedback, signal });
    return cases;
}

// Drives one effect object through its parameter set as the engine does: values through the
// callbacks, an update per block, then process.
template <typename Processor>
::testing::AssertionResult staysFinite (const Case& c, int numVoices)
{
    qvl::ParameterDirector visible, hidden;
    // This uses slot 0, with the two local directors as visible and hidden.
    typename Processor::Parameters parameters (0, { visible, hidden });

    Processor processor;
    processor.prepare (c.sampleRate);
    parameters.setInstances (&processor, 1);

    // The visible floats are set by position: the first gets time, the second feedback, and the
    // third 1. For the delay these are Time, Feedback and Mix, in their declared order.
    visible.floats[0].valueCallback (c.time);
    visible.floats[1].valueCallback (c.feedback);
    visible.floats[2].valueCallback (1.0f);

    // The three vector spaces are default-constructed, and update reads them every block.
    qvl::VectorSpaceProcessor spaces[3];
    constexpr int blockSize = 512;
    qvl::VoiceBuffers buffers;
    buffers.reserve (blockSize);
    buffers.setNumVoices (numVoices);
    buffers.setLength (blockSize);

    // The fixed seed makes the noise the same on every run.
    juce::Random random (1234);
    // The loop runs whole blocks, so it rounds up. At 22050 Hz, 220500 samples take 431 blocks of
    // 512.
    const auto totalSamples = (int) (10.0 * c.sampleRate);
    bool silenceAfterImpulse = true;

    for (int start = 0; start < totalSamples; start += blockSize)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto isImpulse = start == 0 && i == 0;
                buffers[v][i] = c.signal == Signal::noise ? random.nextFloat() * 2.0f - 1.0f : (isImpulse ? 1.0f : 0.0f);
            }
        }

        parameters.update (spaces, numVoices);
        processor.process (buffers);

        for (int v = 0; v < numVoices; ++v)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                if (! std::isfinite (buffers[v][i]))
                    return ::testing::AssertionFailure() << "non-finite at sample " << start + i << " voice " << v;
                // Feedback 0 cases are checked only from block 200 (sample 102400) on, leaving
                // room for the impulse to pass the line. A single late nonzero sample clears the
                // flag for good. With noise the flag is never read.
                silenceAfterImpulse = silenceAfterImpulse && (c.feedback > 0.0f || start < blockSize * 200 || buffers[v][i] == 0.0f);
            }
        }
    }

    // Without feedback an impulse dies out once it has passed the line.
    if (c.signal == Signal::impulseThenSilence && ! silenceAfterImpulse)
        return ::testing::AssertionFailure() << "impulse without feedback did not die out";

    return ::testing::AssertionSuccess();
}

// This is an empty fixture that only carries the type parameter for TYPED_TEST.
template <typename Processor>
class DelayEffectStability : public ::testing::Test
{
};

using DelayEffects = ::testing::Types<qvl::DelayProcessor, qvl::DiffuserProcessor>;
TYPED_TEST_SUITE (DelayEffectStability, DelayEffects);
} // namespace

TYPED_TEST (DelayEffectStability, FiniteForTenSecondsAtEveryRateTimeAndFeedback)
{
    // All 40 cases run with 3 voices each. A failure names the case.
    for (const auto& c : makeCases())
        EXPECT_TRUE (staysFinite<TypeParam> (c, 3)) << c.sampleRate << " Hz, time " << c.time << ", feedback " << c.feedback
                                                    << (c.signal == Signal::noise ? ", noise" : ", impulse");
}

// At 48 kHz with full feedback and noise, both the shortest and the longest time run on 16 voices.
TYPED_TEST (DelayEffectStability, FiniteWithSixteenVoicesAndFullFeedback)
{
    EXPECT_TRUE (staysFinite<TypeParam> ({ 48000.0, 0.0f, 1.0f, Signal::noise }, 16));
    EXPECT_TRUE (staysFinite<TypeParam> ({ 48000.0, 1.0f, 1.0f, Signal::noise }, 16));
}
