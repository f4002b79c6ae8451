#include "processor/OutputLimiter.h"

#include "EffectTestSupport.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr float ceiling = 2.818383f;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t numSamples, float l = 0.0f, float r = 0.0f) : left (numSamples, l), right (numSamples, r) {}

    void processWith (qvl::OutputLimiter& limiter) { limiter.process (left.data(), right.data(), (int) left.size()); }

    // In blocks of uneven lengths, as hosts hand them over.
    void processBypassedWith (qvl::OutputLimiter& limiter)
    {
        const int lengths[] = { 1, 511, 64, 7, 1024 };
        for (size_t start = 0, k = 0; start < left.size(); ++k)
        {
            const auto n = std::min ((size_t) lengths[k % std::size (lengths)], left.size() - start);
            limiter.processBypassed (left.data() + start, right.data() + start, (int) n);
            start += n;
        }
    }
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

Stereo makeNoise (size_t numSamples, float amplitude, int seed)
{
    juce::Random random (seed);
    Stereo noise (numSamples);
    for (size_t i = 0; i < numSamples; ++i)
    {
        noise.left[i] = amplitude * (random.nextFloat() * 2.0f - 1.0f);
        noise.right[i] = amplitude * (random.nextFloat() * 2.0f - 1.0f);
    }
    return noise;
}

float rmsOf (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];
    return (float) std::sqrt (sum / (double) (samples.size() - from));
}
} // namespace

TEST (OutputLimiter, SizesFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int windowLength;
        float delaySamples;
        int delayLineSize;
        int latency;
    };

    // The read at the full delay follows the write, so the output lags one sample less.
    const Case cases[] = {
        { 48000.0, 480, 480.0f, 65536, 479 },
        { 44100.0, 440, 441.0f, 65536, 440 },
        // A look-ahead of 220.5 samples would blur every sample into the next and leave a
        // latency no host can compensate: it is rounded to whole samples.
        { 22050.0, 220, 221.0f, 32768, 220 },
        { 11025.0, 110, 110.0f, 16384, 109 },
        { 96000.0, 960, 960.0f, 131072, 959 },
        { 192000.0, 1920, 1920.0f, 262144, 1919 },
        // Below 1 kHz the window would be empty; it keeps one entry.
        { 500.0, 1, 5.0f, 512, 4 },
        // At least one sample, which the read after the write turns into no lag at all.
        { 20.0, 1, 1.0f, 32, 0 },
        { 0.0, 1, 1.0f, 1, 0 },
    };

    for (const auto& c : cases)
    {
        qvl::OutputLimiter limiter;
        EXPECT_EQ (limiter.getCeiling(), 0.0f);
        EXPECT_EQ (limiter.getLatencySamples(), 0);
        limiter.prepare (c.sampleRate);

        EXPECT_EQ (limiter.getCeiling(), ceiling);
        EXPECT_EQ (limiter.getWindowLength(), c.windowLength) << c.sampleRate;
        EXPECT_FLOAT_EQ (limiter.getDelaySamples(), c.delaySamples) << c.sampleRate;
        EXPECT_EQ (limiter.getDelayLineSize(), c.delayLineSize) << c.sampleRate;
        EXPECT_EQ (limiter.getLatencySamples(), c.latency) << c.sampleRate;
    }
}

TEST (OutputLimiter, QuietMaterialPassesDelayedAndUnscaled)
{
    // The read at the full delay follows the write, so the lag is one sample less.
    const std::pair<double, size_t> cases[] = { { 48000.0, 479 }, { 44100.0, 440 }, { 96000.0, 959 } };

    for (const auto& [rate, lag] : cases)
    {
        qvl::OutputLimiter limiter;
        limiter.prepare (rate);

        Stereo constant (20000, 0.9f, -0.5f);
        constant.processWith (limiter);

        for (size_t i = 0; i < constant.left.size(); ++i)
        {
            ASSERT_EQ (constant.left[i], i < lag ? 0.0f : 0.9f) << rate << " sample " << i;
            ASSERT_EQ (constant.right[i], i < lag ? 0.0f : -0.5f) << rate << " sample " << i;
        }
    }
}

TEST (OutputLimiter, SinglePeaksAreClampedToTheCeiling)
{
    const std::pair<float, float> cases[] = { { 4.0f, ceiling }, { -4.0f, -ceiling }, { 2.0f, 2.0f }, { 1.0e30f, ceiling } };

    for (const auto& [peak, expected] : cases)
    {
        qvl::OutputLimiter limiter;
        limiter.prepare (48000.0);

        Stereo impulse (1000);
        impulse.left[0] = peak;
        impulse.right[0] = -peak;
        impulse.processWith (limiter);

        for (size_t i = 0; i < impulse.left.size(); ++i)
        {
            EXPECT_EQ (impulse.left[i], i == 479 ? expected : 0.0f) << peak << " sample " << i;
            EXPECT_EQ (impulse.right[i], i == 479 ? -expected : 0.0f) << peak << " sample " << i;
        }
    }
}

TEST (OutputLimiter, LoudNoiseStaysUnderTheCeilingAndSettlesNearThreshold)
{
    // Ratio 1000 above +3 dB: the settled output sits at about 1.41 RMS at every rate; a
    // look-ahead that read between two samples would also lower the noise's power.
    const std::pair<double, float> cases[] = { { 22050.0, 1.41f }, { 44100.0, 1.41f }, { 48000.0, 1.41f }, { 96000.0, 1.41f }, { 192000.0, 1.41f } };

    for (const auto& [rate, settledRms] : cases)
    {
        qvl::OutputLimiter limiter;
        limiter.prepare (rate);

        const auto length = (size_t) (2.0 * rate);
        auto noise = makeNoise (length, 10.0f, 7);
        noise.processWith (limiter);

        for (size_t i = 0; i < length; ++i)
        {
            ASSERT_LE (std::abs (noise.left[i]), ceiling) << rate << " sample " << i;
            ASSERT_LE (std::abs (noise.right[i]), ceiling) << rate << " sample " << i;
        }

        EXPECT_NEAR (rmsOf (noise.left, length / 2), settledRms, 0.1f) << rate;
        EXPECT_NEAR (rmsOf (noise.right, length / 2), settledRms, 0.1f) << rate;
    }
}

TEST (OutputLimiter, ConstantAboveThresholdIsPulledDownByTheRatio)
{
    qvl::OutputLimiter limiter;
    limiter.prepare (48000.0);

    Stereo constant (48000, 3.0f, 3.0f);
    constant.processWith (limiter);

    const auto over = 20.0f * std::log10 (3.0f) - 3.0f;
    const auto expected = 3.0f * std::pow (10.0f, -(over - over / 1000.0f) / 20.0f);
    EXPECT_NEAR (constant.left.back(), expected, 1.0e-4f);
    EXPECT_NEAR (constant.right.back(), expected, 1.0e-4f);
}

TEST (OutputLimiter, ReturnsToUnscaledOutputWhenTheLevelFalls)
{
    qvl::OutputLimiter limiter;
    limiter.prepare (48000.0);

    auto loud = makeNoise (48000, 10.0f, 3);
    loud.processWith (limiter);

    // Once the window holds only the quiet part, the gate has released.
    Stereo quiet (20000, 0.5f, 0.25f);
    quiet.processWith (limiter);

    for (size_t i = 6000; i < quiet.left.size(); ++i)
    {
        ASSERT_EQ (quiet.left[i], 0.5f) << i;
        ASSERT_EQ (quiet.right[i], 0.25f) << i;
    }
}

TEST (OutputLimiter, NonFiniteInputGivesFiniteOutputAndRecovers)
{
    qvl::OutputLimiter limiter;
    limiter.prepare (44100.0);

    auto hostile = makeNoise (10000, 1.0f, 11);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (size_t i = 0; i < hostile.left.size(); i += 37)
    {
        hostile.left[i] = bad[i % 3];
        hostile.right[(i * 7) % hostile.right.size()] = bad[(i + 1) % 3];
    }
    hostile.processWith (limiter);

    for (size_t i = 0; i < hostile.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (hostile.left[i])) << i;
        ASSERT_TRUE (std::isfinite (hostile.right[i])) << i;
    }

    Stereo quiet (10000, 0.5f, -0.5f);
    quiet.processWith (limiter);
    EXPECT_EQ (quiet.left.back(), 0.5f);
    EXPECT_EQ (quiet.right.back(), -0.5f);
}

TEST (OutputLimiter, RunningSumReturnsExactlyToZeroAfterABurst)
{
    qvl::OutputLimiter limiter;
    limiter.prepare (48000.0);

    // Levels far apart make the running updates round.
    auto burst = makeNoise (5000, 1000.0f, 5);
    for (size_t i = 0; i < burst.left.size(); i += 3)
        burst.left[i] *= 1.0e-4f;
    burst.processWith (limiter);
    EXPECT_GT (limiter.getRms(), 0.0f);

    // Two window lengths of silence: at most one to flush, one for the recount.
    Stereo silence (2 * 2880 + 6);
    silence.processWith (limiter);
    EXPECT_EQ (limiter.getRms(), 0.0f);
}

TEST (OutputLimiter, LowSampleRatesStayFiniteAndBounded)
{
    for (const auto rate : { 0.0, 1.0, 100.0, 999.0, 1000.0 })
    {
        qvl::OutputLimiter limiter;
        limiter.prepare (rate);

        auto noise = makeNoise (4000, 8.0f, 13);
        noise.processWith (limiter);

        for (size_t i = 0; i < noise.left.size(); ++i)
        {
            ASSERT_TRUE (std::abs (noise.left[i]) <= ceiling) << rate << " sample " << i;
            ASSERT_TRUE (std::abs (noise.right[i]) <= ceiling) << rate << " sample " << i;
        }
    }
}

TEST (OutputLimiter, PrepareAgainAtAnotherRateKeepsWorking)
{
    qvl::OutputLimiter limiter;
    limiter.prepare (48000.0);
    auto first = makeNoise (10000, 5.0f, 17);
    first.processWith (limiter);

    limiter.prepare (96000.0);
    EXPECT_EQ (limiter.getWindowLength(), 960);

    auto second = makeNoise (40000, 5.0f, 19);
    second.processWith (limiter);
    for (size_t i = 0; i < second.left.size(); ++i)
        ASSERT_LE (std::abs (second.left[i]), ceiling) << i;

    limiter.prepare (22050.0);
    EXPECT_EQ (limiter.getWindowLength(), 220);
    Stereo quiet (20000, 0.5f, 0.5f);
    quiet.processWith (limiter);
    EXPECT_EQ (quiet.left.back(), 0.5f);
}

TEST (OutputLimiter, UnpreparedLimiterPutsOutSilence)
{
    qvl::OutputLimiter limiter;
    auto noise = makeNoise (256, 1.0f, 23);
    noise.processWith (limiter);

    for (size_t i = 0; i < noise.left.size(); ++i)
    {
        EXPECT_EQ (noise.left[i], 0.0f);
        EXPECT_EQ (noise.right[i], 0.0f);
    }
}

TEST (OutputLimiter, BypassedInputComesOutDelayedBitForBit)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        qvl::OutputLimiter limiter;
        limiter.prepare (rate);
        const auto lag = (size_t) limiter.getLatencySamples();

        // Loud enough that the limited path would pull it down and clamp it.
        auto noise = makeNoise (40000, 8.0f, 29);
        noise.left[1000] = -0.0f;
        noise.right[1001] = 1.0e30f;
        noise.left[1002] = std::numeric_limits<float>::quiet_NaN();
        noise.right[1003] = -std::numeric_limits<float>::infinity();
        const auto input = noise;
        noise.processBypassedWith (limiter);

        for (size_t i = 0; i < noise.left.size(); ++i)
        {
            // What is not a number comes out as silence, as on the limited path.
            auto expected = [&] (const std::vector<float>& in) { return i < lag ? 0.0f : (std::isfinite (in[i - lag]) ? in[i - lag] : 0.0f); };
            ASSERT_TRUE (sameBits (noise.left[i], expected (input.left))) << rate << " sample " << i;
            ASSERT_TRUE (sameBits (noise.right[i], expected (input.right))) << rate << " sample " << i;
        }
    }
}

TEST (OutputLimiter, BypassSwitchesAtTheSampleThatEnteredWithIt)
{
    // One limiter always active, the other bypassed for a stretch in the middle. Samples that
    // entered before the switch still leave limited, those after it untouched until the bypass
    // ends; from then on everything leaves limited again. The level is measured throughout,
    // so both limiters then put out the same.
    qvl::OutputLimiter active, switching;
    active.prepare (48000.0);
    switching.prepare (48000.0);
    const auto lag = (size_t) active.getLatencySamples();

    const size_t bypassStart = 9000, bypassEnd = 21000;
    auto noise = makeNoise (40000, 6.0f, 31);
    auto switched = noise;
    const auto input = noise;

    noise.processWith (active);
    switching.process (switched.left.data(), switched.right.data(), (int) bypassStart);
    switching.processBypassed (switched.left.data() + bypassStart, switched.right.data() + bypassStart, (int) (bypassEnd - bypassStart));
    switching.process (switched.left.data() + bypassEnd, switched.right.data() + bypassEnd, (int) (switched.left.size() - bypassEnd));

    size_t limitedInBypass = 0;
    for (size_t i = 0; i < noise.left.size(); ++i)
    {
        const auto bypassedSample = i >= bypassStart + lag && i < bypassEnd;
        const auto expectedLeft = bypassedSample ? input.left[i - lag] : noise.left[i];
        const auto expectedRight = bypassedSample ? input.right[i - lag] : noise.right[i];
        ASSERT_TRUE (sameBits (switched.left[i], expectedLeft)) << i;
        ASSERT_TRUE (sameBits (switched.right[i], expectedRight)) << i;

        if (i >= bypassStart && i < bypassStart + lag && noise.left[i] != input.left[i - lag])
            ++limitedInBypass;
    }

    // The stretch that left limited after the switch really was limited.
    EXPECT_GT (limitedInBypass, lag / 2);
}

TEST (OutputLimiter, UnpreparedLimiterLeavesBypassedInputAlone)
{
    qvl::OutputLimiter limiter;
    auto noise = makeNoise (256, 1.0f, 37);
    const auto input = noise;
    noise.processBypassedWith (limiter);

    EXPECT_EQ (noise.left, input.left);
    EXPECT_EQ (noise.right, input.right);
}

// Quiet noise, a loud stretch that the gain pulls down, a return through the release and the
// gain's glide back, a slow rise across the threshold, non-finite and huge samples and a
// bypassed stretch, in blocks of uneven lengths at three rates: the output hashes as checked
// in. Faster paths through the quiet stretches must keep it bit for bit.
TEST (OutputLimiter, OutputIsAsCheckedInThroughEveryState)
{
    const std::pair<double, uint64_t> cases[] = { { 48000.0, 0x4724a1c2646f7d50ull }, { 44100.0, 0x0c8386c5804cba2aull }, { 8000.0, 0x2f38122a8782f178ull } };

    for (const auto& [rate, expected] : cases)
    {
        const auto second = (size_t) rate;
        auto signal = makeNoise (second * 2, 1.0f, 41);

        for (size_t i = 0; i < signal.left.size(); ++i)
        {
            const auto t = (float) i / (float) second;
            const auto level = t < 0.3f ? 0.3f : t < 0.5f ? 6.0f : t < 0.8f ? 0.5f : t < 1.2f ? 0.5f + (t - 0.8f) * 8.0f : 0.2f;
            signal.left[i] *= level;
            signal.right[i] *= level * 0.5f;
        }

        for (const auto& [at, value] : { std::pair { 0.1, std::numeric_limits<float>::quiet_NaN() }, { 0.35, std::numeric_limits<float>::infinity() },
                                        { 0.6, 1.0e30f }, { 0.61, -std::numeric_limits<float>::infinity() }, { 1.5, 40.0f } })
            signal.left[(size_t) (at * (double) second)] = signal.right[(size_t) (at * (double) second) + 3] = value;

        qvl::OutputLimiter limiter;
        limiter.prepare (rate);

        const int lengths[] = { 1, 511, 64, 7, 1024, 128, 4096, 33 };
        const auto bypassFrom = second * 13 / 10, bypassTo = second * 14 / 10;
        for (size_t start = 0, k = 0; start < signal.left.size(); ++k)
        {
            const auto n = std::min ((size_t) lengths[k % std::size (lengths)], signal.left.size() - start);
            if (start >= bypassFrom && start < bypassTo)
                limiter.processBypassed (signal.left.data() + start, signal.right.data() + start, (int) n);
            else
                limiter.process (signal.left.data() + start, signal.right.data() + start, (int) n);
            start += n;
        }

        qvl::effecttest::SampleHash hash;
        hash.add (signal.left.data(), (int) signal.left.size());
        hash.add (signal.right.data(), (int) signal.right.size());
        EXPECT_EQ (hash.get(), expected) << rate << std::hex << " now 0x" << hash.get();
    }
}
