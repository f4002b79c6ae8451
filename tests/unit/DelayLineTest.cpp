#include "dsp/kit/DelayLine.h"
#include "dsp/kit/LinearRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using exl::dsp::DelayLine;
using exl::dsp::LinearRamp;

TEST (DelayLine, SizeIsSmallestPowerOfTwoNotBelowCount)
{
    const std::pair<int, int> cases[] = {
        { -7, 1 }, { std::numeric_limits<int>::min(), 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 4 },
        { 2205, 4096 }, { 2400, 4096 }, { 4096, 4096 }, { 4097, 8192 }, { 48000, 65536 },
    };

    for (const auto& [count, size] : cases)
    {
        DelayLine line;
        line.setSize (count);
        EXPECT_EQ (line.getSize(), size) << count;
    }
}

TEST (DelayLine, ReadBeforeWriteSeesPreviousInputAtDelayOne)
{
    DelayLine line;
    line.setSize (8);

    for (int k = 1; k <= 5; ++k)
        line.write ((float) k);

    // Last written 5, before it 4, ...
    EXPECT_EQ (line.read (1.0f), 5.0f);
    EXPECT_EQ (line.read (2.0f), 4.0f);
    EXPECT_EQ (line.read (5.0f), 1.0f);
    EXPECT_EQ (line.read (6.0f), 0.0f);
    EXPECT_FLOAT_EQ (line.read (1.25f), 4.75f);
    EXPECT_FLOAT_EQ (line.read (3.5f), 2.5f);
}

TEST (DelayLine, WrapsAroundAndKeepsContentsWhenGrown)
{
    DelayLine line;
    line.setSize (4);

    for (int k = 1; k <= 10; ++k)
        line.write ((float) k);

    EXPECT_EQ (line.read (1.0f), 10.0f);
    EXPECT_EQ (line.read (3.0f), 8.0f);

    line.setSize (8);
    EXPECT_EQ (line.getSize(), 8);
    line.write (11.0f);
    EXPECT_EQ (line.read (1.0f), 11.0f);
}

TEST (DelayLine, HostileDelaysStayInsideTheRing)
{
    DelayLine line;
    line.setSize (16);
    line.write (1.0f);

    for (const auto delay : { -1.0f, 1.0e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
        EXPECT_TRUE (std::isfinite (line.read (delay))) << delay;
}

TEST (DelayLine, WholeReadsGiveBackEachSampleBitForBit)
{
    DelayLine line;
    line.setSize (8);

    // Beside a NaN an interpolating read would be NaN too, and beside a positive sample it
    // would turn a negative zero positive.
    const float written[] = { 0.5f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 0.25f, 1.0e30f };
    for (const auto sample : written)
        line.write (sample);

    for (uint32_t delay = 1; delay <= 5; ++delay)
    {
        const auto expected = written[5 - delay];
        const auto got = line.readWhole (delay);
        EXPECT_EQ (std::memcmp (&got, &expected, sizeof (float)), 0) << delay;
    }

    // Delays past the ring stop at its far end, as read's do.
    EXPECT_EQ (line.readWhole (1000), line.read (7.0f));
}

TEST (DelayLine, ClearSilencesTheRing)
{
    DelayLine line;
    line.setSize (4);
    line.write (std::numeric_limits<float>::quiet_NaN());
    line.write (3.0f);
    line.clear();

    for (int d = 0; d < 4; ++d)
        EXPECT_EQ (line.read ((float) d), 0.0f);
}

TEST (DelayLine, InterpolationIsExactAtEndsAndNeverPassesTheTarget)
{
    const std::pair<float, float> pairs[] = { { 0.1f, 0.7f }, { 0.7f, 0.1f }, { -0.3f, 0.9f }, { 1.0e-7f, 3.0f }, { -2.0f, -2.0f }, { 0.0f, -1.0f } };

    for (const auto& [a, b] : pairs)
    {
        EXPECT_EQ (DelayLine::interpolate (a, b, 0.0f), a);
        EXPECT_EQ (DelayLine::interpolate (a, b, 1.0f), b);

        auto previous = a;
        for (int k = 1; k < 1000; ++k)
        {
            const auto x = DelayLine::interpolate (a, b, (float) k / 1000.0f);
            EXPECT_LE (std::abs (x - a), std::abs (b - a)) << a << " " << b;
            // Monotonic from a toward b.
            EXPECT_GE ((x - previous) * (b - a), 0.0f);
            previous = x;
        }
    }
}

TEST (LinearRamp, GlidesLinearlyOverTheRampTime)
{
    LinearRamp ramp;
    ramp.prepare (48000.0f, 1.0f);
    ramp.setTarget (1.0f);

    for (int k = 1; k <= 48; ++k)
        EXPECT_NEAR (ramp.next(), (float) k / 48.0f, 1.0e-5f);

    // Rounding of the steps may leave the last one a hair short; the next lands exactly.
    ramp.next();
    EXPECT_EQ (ramp.next(), 1.0f);

    ramp.setTarget (0.0f);
    for (int k = 1; k <= 48; ++k)
        EXPECT_NEAR (ramp.next(), 1.0f - (float) k / 48.0f, 1.0e-5f);
    ramp.next();
    EXPECT_EQ (ramp.next(), 0.0f);
}

TEST (LinearRamp, SameTargetKeepsTheGlideRate)
{
    LinearRamp ramp;
    ramp.prepare (1000.0f, 10.0f);
    ramp.setTarget (10.0f);
    EXPECT_FLOAT_EQ (ramp.next(), 1.0f);

    // Repeating the target must not restart the ramp from the remaining distance.
    ramp.setTarget (10.0f);
    EXPECT_FLOAT_EQ (ramp.next(), 2.0f);

    // A new ramp time recomputes the step from where the glide is.
    ramp.setRampTime (4.0f);
    EXPECT_FLOAT_EQ (ramp.next(), 4.0f);
}

TEST (LinearRamp, ZeroRampTimeOrMissingPrepareJumpsToTheTarget)
{
    LinearRamp ramp;
    ramp.prepare (48000.0f, 0.0f);
    ramp.setTarget (5.0f);
    EXPECT_EQ (ramp.next(), 5.0f);

    // Before prepare the rate is undefined; the glide lands on its target rather than on NaN.
    LinearRamp unprepared;
    unprepared.setTarget (2.0f);
    EXPECT_EQ (unprepared.next(), 2.0f);
}

TEST (DelayLine, ReadsAheadAtOneDelayAsAtEachOwn)
{
    DelayLine line;
    line.setSize (256);
    // Signs, zeros and equal neighbours, so every interpolation form is met; written past the
    // end of the ring so the reads wrap.
    for (int i = 0; i < 300; ++i)
        line.write (i % 7 == 0 ? 0.0f : (i % 5 == 0 ? 0.25f : std::sin (0.37f * (float) i) * (i % 3 == 0 ? -1.0f : 1.0f)));

    for (const auto delay : { 150.0f, 150.5f, 200.999f, 255.0f, 255.5f, 1.0e9f, -3.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        for (const auto count : { 1, 64, 65, 150 })
        {
            std::vector<float> delays ((size_t) count, delay), each ((size_t) count), one ((size_t) count);
            line.readAhead (delays.data(), each.data(), count);
            line.readAheadAt (delay, one.data(), count);

            for (int i = 0; i < count; ++i)
                ASSERT_EQ (std::memcmp (&each[(size_t) i], &one[(size_t) i], sizeof (float)), 0) << delay << ", read " << i;
        }
    }
}

TEST (LinearRamp, FillGivesWhatCallsOfNextGive)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float rate, rampMs, start, target;
    };

    // Up and down, reaching the target within the run or not, equal ends, a zero, negative zero
    // or missing ramp time, and non-finite ends.
    for (const auto c : { Case { 48000.0f, 1.0f, 0.0f, 1.0f }, Case { 48000.0f, 0.3f, 5.0f, -2.0f },
                          Case { 48000.0f, 50.0f, 100.0f, 101.0f }, Case { 1000.0f, 7.0f, 3.0f, 3.0f },
                          Case { 48000.0f, 0.0f, 1.0f, 2.0f }, Case { 48000.0f, -0.0f, 1.0f, 2.0f },
                          Case { 0.0f, 0.0f, 0.0f, 4.0f }, Case { 48000.0f, 1.0f, 0.0f, nan }, Case { 48000.0f, 1.0f, nan, 1.0f },
                          Case { 48000.0f, 1.0f, -inf, 1.0f }, Case { 48000.0f, 1.0f, 0.0f, inf }, Case { 48000.0f, 1.0f, 2.0f, -inf } })
    {
        LinearRamp calls, filled;
        for (auto* ramp : { &calls, &filled })
        {
            ramp->prepare (c.rate, 0.0f);
            ramp->setTarget (c.start);
            ramp->next();
            ramp->setRampTime (c.rampMs);
            ramp->setTarget (c.target);
        }

        for (const auto count : { 7, 64, 1, 0, 64 })
        {
            std::vector<float> expected ((size_t) count), out ((size_t) count);
            for (auto& value : expected)
                value = calls.next();
            filled.fill (out.data(), count);

            for (int i = 0; i < count; ++i)
                ASSERT_EQ (std::memcmp (&expected[(size_t) i], &out[(size_t) i], sizeof (float)), 0)
                    << c.start << " to " << c.target << " over " << c.rampMs << " ms, value " << i;
        }
    }
}

TEST (DelayLine, WritingABlockIsWritingEachSample)
{
    for (const auto count : { 1, 15, 16, 17, 40 })
    {
        DelayLine each, block;
        each.setSize (16);
        block.setSize (16);

        // Several blocks, so that they start at every position of the ring and wrap.
        for (int round = 0; round < 5; ++round)
        {
            std::vector<float> samples ((size_t) count);
            for (int i = 0; i < count; ++i)
                samples[(size_t) i] = (float) (round * 100 + i);

            for (const auto x : samples)
                each.write (x);
            block.write (samples.data(), count);

            for (uint32_t d = 0; d < 16; ++d)
                ASSERT_EQ (each.readWhole (d), block.readWhole (d)) << count << " samples, round " << round << ", delay " << d;
        }
    }
}

TEST (DelayLine, WholeReadsAfterABlockAreTheReadsAfterEachWrite)
{
    // Delays from the sample just written to beyond the ring (clamped), blocks up to the longest
    // the reads allow, starting at every position of the ring so that they wrap.
    for (const uint32_t delay : { 1u, 2u, 7u, 15u, 16u, 40u })
    {
        const auto clamped = std::min (delay, 15u);
        const auto longest = 16 + 1 - (int) clamped;

        for (int count = 1; count <= longest; ++count)
        {
            DelayLine each, block;
            each.setSize (16);
            block.setSize (16);

            for (int round = 0; round < 6; ++round)
            {
                std::vector<float> samples ((size_t) count), expected ((size_t) count), reads ((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    samples[(size_t) i] = (float) (round * 100 + i + 1);
                    each.write (samples[(size_t) i]);
                    expected[(size_t) i] = each.readWhole (delay);
                }

                block.write (samples.data(), count);
                block.readWholeAfterWrites (delay, reads.data(), count);
                ASSERT_EQ (reads, expected) << "delay " << delay << ", " << count << " samples, round " << round;
            }
        }
    }
}
