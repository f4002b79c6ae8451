/*
 * Checks that the latency the plug-in reports equals the delay its audio really has, at four
 * sample rates. One test checks that an impulse arrives exactly at the reported sample, and
 * another that at Mix 0 the output is the input delayed bit for bit. A third checks that toggling
 * bypass keeps a sine's phase, and a fourth that the host hears of latency changes only from
 * activate. run drives process on a thread registered with the host as the audio thread, in blocks
 * of varying length. impulse and sine build the inputs, shifted gives the expected delayed sample,
 * and sameBits compares samples bit for bit.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

using namespace quorvel::test;

namespace
{
// Passed to activate as the largest block; block lists start with it, so no block is ever longer.
constexpr uint32_t maximumFrames = 512;

// Pairs a rate with its expected latency; for example, 10 ms at 44100 Hz is 441 samples, less one
// gives 440.
struct RateCase
{
    double sampleRate;
    uint32_t latency;
};

// The output stage's look-ahead, read after it is written: 10 ms less one sample.
const RateCase rateCases[] = { { 44100.0, 440 }, { 48000.0, 479 }, { 96000.0, 959 }, { 192000.0, 1919 } };

using Signal = std::vector<std::vector<float>>;

// Runs a stereo signal through the active plug-in on an audio thread of its own, in blocks of
// the given lengths in turn, output buffers apart from the input and filled with NaN first.
// `eventsFor` adds the events of the block starting at the given sample.
Signal run (const clap_plugin_t& plugin,
            ClapTestHost& host,
            const Signal& input,
            std::vector<uint32_t> blockLengths,
            const std::function<void (size_t, ClapInputEvents&)>& eventsFor)
{
    Signal output (2);
    std::thread audioThread ([&] {
        // Tells the host which thread is the audio thread before any processing call is made on
        // it.
        host.setAudioThread (std::this_thread::get_id());
        // If start_processing fails, output stays empty and the callers' size assertion fails.
        if (! plugin.start_processing (&plugin))
            return;

        std::vector<float> outputSamples[2];
        ClapInputEvents in;
        ClapOutputEvents out;
        int64_t steadyTime = 0;

        for (size_t start = 0, k = 0; start < input[0].size(); ++k)
        {
            // Block lengths cycle in turn, and the last block is cut to what remains. At 44100 Hz
            // the input has 2440 samples and one cycle of {512, 1, 300} takes 813, so three cycles
            // take 2439 and the fourth cycle's 512 is cut to 1.
            const auto n = (uint32_t) std::min<size_t> (blockLengths[k % blockLengths.size()], input[0].size() - start);
            // Each block starts with no events; eventsFor adds any events for this block's first
            // sample.
            in.clear();
            eventsFor (start, in);

            // clap_audio_buffer_t holds float**, so const is cast away to point at the input.
            float* inputChannels[2] = { const_cast<float*> (input[0].data() + start), const_cast<float*> (input[1].data() + start) };
            float* outputChannels[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                // Prefilling with NaN makes any sample the plug-in leaves unwritten fail both the
                // float comparisons and sameBits.
                outputSamples[ch].assign (n, std::numeric_limits<float>::quiet_NaN());
                outputChannels[ch] = outputSamples[ch].data();
            }

            // 32-bit channels only, two of them, with a latency of 0 and no constant-channel mask.
            clap_audio_buffer_t inputBuffer { inputChannels, nullptr, 2, 0, 0 };
            clap_audio_buffer_t outputBuffer { outputChannels, nullptr, 2, 0, 0 };
            clap_process_t process {};
            process.steady_time = steadyTime;
            process.frames_count = n;
            process.audio_inputs = &inputBuffer;
            process.audio_outputs = &outputBuffer;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            process.in_events = in.get();
            process.out_events = out.get();

            // On an error the loop stops early, which leaves the output shorter than the input and
            // fails the size assertion.
            if (plugin.process (&plugin, &process) == CLAP_PROCESS_ERROR)
                break;

            for (int ch = 0; ch < 2; ++ch)
                output[(size_t) ch].insert (output[(size_t) ch].end(), outputSamples[ch].begin(), outputSamples[ch].end());
            start += n;
            steadyTime += n;
        }

        plugin.stop_processing (&plugin);
    });
    // Joining before returning ensures output holds every processed block.
    audioThread.join();
    return output;
}

Signal impulse (size_t length, float height)
{
    Signal signal (2, std::vector<float> (length, 0.0f));
    // The two channels get opposite signs, so a swapped or mixed channel would show.
    signal[0][0] = height;
    signal[1][0] = -height;
    return signal;
}

// Quiet enough that the output stage leaves it unscaled; each channel its own phase.
Signal sine (size_t length, float cyclesPerSample)
{
    Signal signal (2, std::vector<float> (length));
    for (size_t i = 0; i < length; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            signal[ch][i] = 0.4f * (float) std::sin (2.0 * 3.14159265358979323846 * cyclesPerSample * (double) i + (double) ch);
    return signal;
}

bool sameBits (float a, float b)
{
    // memcmp compares raw bit patterns, so 0.0 and -0.0 differ and NaN never matches a finite
    // value.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// The sample the plug-in should put out at `index` when it only delays.
float shifted (const std::vector<float>& input, size_t index, uint32_t latency)
{
    // Before latency samples have passed, a pure delay can only put out silence.
    return index < latency ? 0.0f : input[index - latency];
}

const clap_id bypassId = vst3ParameterId ("Bypass");
const clap_id mixId = vst3ParameterId ("Mix");

uint32_t latencyOf (const ClapInstance& instance)
{
    // Assumes the latency extension exists and reads it from the main thread.
    return instance.extension<clap_plugin_latency_t> (CLAP_EXT_LATENCY)->get (instance.get());
}
} // namespace

TEST (ClapLatency, AnImpulseComesOutExactlyAtTheReportedLatency)
{
    ClapModule module;

    for (const auto& rate : rateCases)
    {
        for (const auto bypassed : { false, true })
        {
            SCOPED_TRACE (std::to_string (rate.sampleRate) + " Hz" + (bypassed ? ", bypassed" : ""));
            ClapTestHost host;
            ClapInstance instance (module, host);
            const auto& plugin = *instance;
            ASSERT_TRUE (plugin.activate (&plugin, rate.sampleRate, 1, maximumFrames));
            EXPECT_EQ (latencyOf (instance), rate.latency);

            // The 2000 samples after the latency leave room to see the impulse and what follows
            // it.
            const auto input = impulse (rate.latency + 2000, 0.5f);
            const auto output = run (plugin, host, input, { maximumFrames, 1, 300 }, [&] (size_t start, ClapInputEvents& in) {
                // Bypass is set once, at sample 0 of the first block, before any audio reaches the
                // output.
                if (start == 0)
                    in.addParameterValue (0, bypassId, bypassed ? 1.0 : 0.0);
            });
            ASSERT_EQ (output[0].size(), input[0].size());

            for (size_t ch = 0; ch < 2; ++ch)
            {
                // Everything before the reported latency must be exactly zero on both channels.
                for (size_t i = 0; i < rate.latency; ++i)
                    ASSERT_EQ (output[ch][i], 0.0f) << "channel " << ch << " sample " << i;

                // Bypassed, the impulse alone; processed, the starter chain's response starts there.
                if (bypassed)
                    for (size_t i = rate.latency; i < output[ch].size(); ++i)
                        ASSERT_EQ (output[ch][i], shifted (input[ch], i, rate.latency)) << "channel " << ch << " sample " << i;
                else
                    EXPECT_NE (output[ch][rate.latency], 0.0f) << "channel " << ch;
            }

            plugin.deactivate (&plugin);
            EXPECT_EQ (host.threadViolations, 0);
        }
    }
}

TEST (ClapLatency, AtMixZeroTheOutputIsTheInputShiftedBitForBit)
{
    ClapModule module;

    for (const auto& rate : rateCases)
    {
        SCOPED_TRACE (rate.sampleRate);
        ClapTestHost host;
        ClapInstance instance (module, host);
        const auto& plugin = *instance;
        ASSERT_TRUE (plugin.activate (&plugin, rate.sampleRate, 1, maximumFrames));
        EXPECT_EQ (latencyOf (instance), rate.latency);

        // Odd block lengths {512, 1, 77, 333} put block boundaries at many offsets within the
        // delay.
        const auto input = sine (rate.latency * 4 + 3000, 0.0123f);
        const auto output = run (plugin, host, input, { maximumFrames, 1, 77, 333 }, [&] (size_t start, ClapInputEvents& in) {
            if (start == 0)
                in.addParameterValue (0, mixId, 0.0);
        });
        ASSERT_EQ (output[0].size(), input[0].size());

        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < output[ch].size(); ++i)
                ASSERT_TRUE (sameBits (output[ch][i], shifted (input[ch], i, rate.latency))) << "channel " << ch << " sample " << i;

        plugin.deactivate (&plugin);
    }
}

TEST (ClapLatency, SwitchingBypassDuringASineKeepsItsPhase)
{
    // Bypass on and off at block starts, a sine running through all of it.
    const std::pair<size_t, size_t> bypassedStretches[] = { { 2048, 4096 }, { 5120, 5632 }, { 8192, 12288 } };
    // Stretch ends are exclusive. All bounds are multiples of 512 and blocks here are 512 long, so
    // each switch falls at a block start.
    auto isBypassedAt = [&] (size_t sample) {
        for (const auto& [from, to] : bypassedStretches)
            if (sample >= from && sample < to)
                return true;
        return false;
    };

    ClapModule module;

    // At Mix 0 both paths put out the input delayed, so every sample is the sine shifted by
    // the latency; with the starter chain, every sample that entered while bypassed is.
    for (const auto mix : { 0.0, 1.0 })
    {
        SCOPED_TRACE ("mix " + std::to_string (mix));
        ClapTestHost host;
        ClapInstance instance (module, host);
        const auto& plugin = *instance;
        ASSERT_TRUE (plugin.activate (&plugin, 48000.0, 1, maximumFrames));
        const auto latency = latencyOf (instance);
        ASSERT_EQ (latency, 479u);

        const auto input = sine (16384, 0.0071f);
        const auto output = run (plugin, host, input, { maximumFrames }, [&] (size_t start, ClapInputEvents& in) {
            if (start == 0)
                in.addParameterValue (0, mixId, mix);
            // The bypass value is sent at the start of every block, not only when it changes.
            in.addParameterValue (0, bypassId, isBypassedAt (start) ? 1.0 : 0.0);
        });
        ASSERT_EQ (output[0].size(), input[0].size());

        size_t compared = 0;
        for (size_t i = latency; i < output[0].size(); ++i)
        {
            // At Mix 1, samples whose input entered while processed carry the chain's effect, so
            // only those that entered bypassed are compared.
            if (mix != 0.0 && ! isBypassedAt (i - latency))
                continue;

            for (size_t ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (sameBits (output[ch][i], shifted (input[ch], i, latency))) << "channel " << ch << " sample " << i;
            ++compared;
        }

        // The bypassed stretches hold 2048 + 512 + 4096 = 6656 samples, the least that must be
        // compared at Mix 1.
        EXPECT_GE (compared, (size_t) 6656);
        plugin.deactivate (&plugin);
    }
}

TEST (ClapLatency, TheHostHearsOfAChangeInsideActivateOnly)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& plugin = *instance;

    struct Step
    {
        double sampleRate;
        uint32_t latency;
        int changesSoFar;
    };

    // The first activation moves the latency from nothing to the look-ahead; the same rate
    // again changes nothing.
    const Step steps[] = { { 48000.0, 479, 1 }, { 48000.0, 479, 1 }, { 96000.0, 959, 2 }, { 44100.0, 440, 3 }, { 44100.0, 440, 3 } };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.sampleRate);
        ASSERT_TRUE (plugin.activate (&plugin, step.sampleRate, 1, maximumFrames));
        EXPECT_EQ (latencyOf (instance), step.latency);
        // The change count is cumulative: the first 48000 Hz activation counts 1 and the repeat
        // adds nothing, then 96000 Hz makes 2 and 44100 Hz makes 3, after which 44100 Hz again
        // stays at 3.
        EXPECT_EQ (host.latencyChanges, step.changesSoFar);

        // Nothing changed while active, so nothing to restart for.
        host.runMainLoop (plugin, 3);
        // No restart is requested because the latency only changes inside activate, where the host
        // is told directly.
        EXPECT_EQ (host.restartRequests, 0);
        plugin.deactivate (&plugin);
    }

    EXPECT_EQ (host.threadViolations, 0);
}
