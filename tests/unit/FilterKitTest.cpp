/*
 * Tests of the filter kit: ButterFilter, its FilterStage sections and the multi-voice runners. A
 * filter comes from makeFilter, which sets rate, reserved room, type and order, and design() then
 * gives every section new targets. Those targets are the biquad coefficients plus the
 * state-variable g, r and three output mixes, which glide over 5 ms while process() steps them.
 * The tests compare designs with fixed numbers, JUCE and complex formulas, and check how glides
 * start, land and skip rounding-level changes. They also check that bad designs and samples are
 * refused or reset, and that processCascades and CascadeLanes give each voice the bits
 * processCascade gives it alone.
 */
#include "EffectTestSupport.h"

#include "dsp/effects/AllpassProcessor.h"
#include "dsp/kit/FilterKit.h"
#include "parameters/ParameterTextFunctions.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace qvl::effecttest;
using exl::dsp::ButterFilter;
using exl::dsp::FilterStage;

namespace
{
constexpr double q = 0.7071067690849304; // the float 0.70710677 widened
constexpr double pi = 3.141592653589793;

// Rate, reserved room, type and order are all set before any design. Reserving four sections lets
// setOrder go up to four without moving the storage, which
// OrderChangesKeepTheFirstSectionAndNeverReallocate checks through the data pointer.
ButterFilter makeFilter (double sampleRate, int type, int sections)
{
    ButterFilter filter;
    filter.setSampleRate (sampleRate);
    filter.reserveSections (4);
    filter.setType (type);
    filter.setOrder (sections);
    return filter;
}

// One section's expected biquad, with a0 left out because it must be exactly 1, followed by the
// state-variable targets the section glides towards.
struct Expected
{
    double b0, b1, b2, a1, a2, g, r, highPassMix, bandPassMix, lowPassMix;
};

// b1 is checked with an absolute floor because the band-pass b1 is 0. A purely relative check
// there would only allow a difference of about 1e-19. a0 must equal 1 exactly, since every stored
// biquad is normalised.
void expectSection (const FilterStage& stage, const Expected& e)
{
    EXPECT_TRUE (relativelyNear (stage.b0, e.b0, 1e-7));
    EXPECT_NEAR (stage.b1, e.b1, 1e-9 + 1e-7 * std::abs (e.b1));
    EXPECT_TRUE (relativelyNear (stage.b2, e.b2, 1e-7));
    EXPECT_DOUBLE_EQ (stage.a0, 1.0);
    EXPECT_TRUE (relativelyNear (stage.a1, e.a1, 1e-7));
    EXPECT_TRUE (relativelyNear (stage.a2, e.a2, 1e-7));
    EXPECT_TRUE (relativelyNear (stage.g.getTargetValue(), e.g, 1e-7));
    EXPECT_TRUE (relativelyNear (stage.r.getTargetValue(), e.r, 1e-7));
    EXPECT_NEAR (stage.highPassMix.getTargetValue(), e.highPassMix, 1e-7);
    EXPECT_NEAR (stage.bandPassMix.getTargetValue(), e.bandPassMix, 1e-7);
    EXPECT_NEAR (stage.lowPassMix.getTargetValue(), e.lowPassMix, 1e-7);
}

// Evaluates H at z^-1 = e^{-i 2 pi f / fs}, taking a0 as 1. At f = 0, z1 is 1 and the result is
// the DC gain (b0 + b1 + b2) / (1 + a1 + a2), which the band-stop check uses.
std::complex<double> responseOf (const exl::dsp::Biquad& b, double frequency, double sampleRate)
{
    const auto z1 = std::exp (std::complex<double> (0.0, -2.0 * pi * frequency / sampleRate));
    return (b.b0 + b.b1 * z1 + b.b2 * z1 * z1) / (1.0 + b.a1 * z1 + b.a2 * z1 * z1);
}
} // namespace

// The published numbers at 48 kHz, 1000 Hz.
TEST (FilterKit, DesignsMatchThePublishedNumbers)
{
    struct Case
    {
        const char* name;
        int type;
        Expected expected;
    };

    // The numbers hang together. g is tan(pi * 1000 / 48000) = 0.06554, and r = 1.41421 is 1 / (2
    // * 0.35355). The low-pass b0 then follows as g^2 / (1 + 2rg + g^2) = 0.0042959 / 1.18968 =
    // 0.003611. In the band pass, bandPassMix is 2r (2 * 0.709643 = 1.419287), which gives gain 1
    // at the centre. The band stop mixes high and low pass at 1 with no band part, which leaves a
    // notch.
    const Case cases[] = {
        { "low pass", 0, { 0.00361100667, 0.00722201334, 0.00361100667, -1.67390111, 0.688345134, 0.0655434628, 1.41421361, 0, 0, 1 } },
        { "high pass", 1, { 0.84056156, -1.68112312, 0.84056156, -1.67390111, 0.688345134, 0.0655434628, 1.41421361, 1, 0, 0 } },
        { "band pass", 2, { 0.0847746288, 0, -0.0847746288, -1.81479098, 0.830450742, 0.0655434628, 0.709643415, 0, 1.41928683, 0 } },
        { "band stop", 3, { 0.915225371, -1.81479098, 0.915225371, -1.81479098, 0.830450742, 0.0655434628, 0.709643415, 1, 0, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto filter = makeFilter (48000.0, c.type, 1);
        filter.design (1000.0, q);
        ASSERT_EQ (filter.getStages().size(), 1u);
        expectSection (filter.getStages()[0], c.expected);
    }
}

// Both sections share the same g, because the cutoff is the same; only their damping differs,
// 0.765 for the first section and 1.099 for the second.
TEST (FilterKit, TwoSectionLowPassHasThePublishedDamping)
{
    auto filter = makeFilter (48000.0, 0, 2);
    filter.design (1000.0, q);

    const double expectedR[] = { 0.765366891, 1.09868412 };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& stage = filter.getStages()[i];
        EXPECT_TRUE (relativelyNear (stage.g.getTargetValue(), 0.0655434628, 1e-7)) << i;
        EXPECT_TRUE (relativelyNear (stage.r.getTargetValue(), expectedR[i], 1e-7)) << i;
    }
}

TEST (FilterKit, BandEdges)
{
    struct Case
    {
        double frequency, lower, upper;
    };
    // The band reaches q * 1000 = 707.107 Hz either side of the centre. At 30 Hz, 30 - 707.107 is
    // below 20 and is clamped, while the upper edge stays at 737.107. At 19900 Hz, the lower edge
    // 19192.9 is pulled down to 19000 and the upper edge 20607.1 is capped at 20000.
    const Case cases[] = {
        { 1000.0, 292.893, 1707.107 },
        { 30.0, 20.0, 737.107 },      // lower edge clamped to 20 Hz
        { 19900.0, 19000.0, 20000.0 }, // upper edge clamped to 20 kHz, lower to 19 kHz
    };

    for (const auto& c : cases)
    {
        const auto edges = ButterFilter::bandEdges (c.frequency, q, 48000.0);
        EXPECT_NEAR (edges.lower, c.lower, 1e-3) << c.frequency;
        EXPECT_NEAR (edges.upper, c.upper, 1e-3) << c.frequency;
    }

    // Every edge stays below the design limit, where the band would otherwise turn inside out.
    const auto low = ButterFilter::bandEdges (20000.0, q, 22050.0);
    // At 22050 Hz, 20 kHz is above the design limit, so the centre and the upper edge both land on
    // the limit and only the lower edge stays strictly below it.
    EXPECT_DOUBLE_EQ (low.centre, exl::dsp::maxDesignFrequencyRatio * 22050.0);
    EXPECT_DOUBLE_EQ (low.upper, exl::dsp::maxDesignFrequencyRatio * 22050.0);
    EXPECT_LT (low.lower, low.upper);
}

// The 12 dB designs are JUCE's second-order low and high pass with Q = q^2 / sqrt 2: the
// kit's section quality formula, kept as designed (about 9 dB down at the cutoff).
TEST (FilterKit, TwelveDbDesignsMatchJuceWithQuarterQuality)
{
    using JuceCoefficients = juce::dsp::IIR::Coefficients<double>;

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto frequency : { 20.0, 100.0, 1000.0, 5000.0, 15000.0 })
        {
            for (const auto type : { 0, 1 })
            {
                SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (frequency) + " Hz, type " + juce::String (type));

                auto filter = makeFilter (sampleRate, type, 1);
                filter.design (frequency, q);
                const auto& stage = filter.getStages()[0];

                // 0.35355339 is q^2 / sqrt 2 = 0.5 / 1.41421, the section quality named in the
                // comment above the test.
                const auto reference = type == 0 ? JuceCoefficients::makeLowPass (sampleRate, frequency, 0.35355339)
                                                 : JuceCoefficients::makeHighPass (sampleRate, frequency, 0.35355339);
                const auto* c = reference->getRawCoefficients(); // b0 b1 b2 a1 a2, normalised

                EXPECT_TRUE (relativelyNear (stage.b0, c[0], 1e-6));
                EXPECT_TRUE (relativelyNear (stage.b1, c[1], 1e-6));
                EXPECT_TRUE (relativelyNear (stage.b2, c[2], 1e-6));
                EXPECT_TRUE (relativelyNear (stage.a1, c[3], 1e-6));
                EXPECT_TRUE (relativelyNear (stage.a2, c[4], 1e-6));

                // The state-variable section has the biquad's impulse response.
                juce::dsp::IIR::Filter<double> juceFilter (reference);
                double worst = 0.0;
                // A unit impulse through both filters for 4096 samples. The kit runs in float and
                // JUCE in double, so the limit is 1e-6 rather than bit equality.
                for (int i = 0; i < 4096; ++i)
                {
                    const auto x = i == 0 ? 1.0f : 0.0f;
                    const auto ours = (double) filter.process (x);
                    const auto theirs = juceFilter.processSample ((double) x);
                    worst = std::max (worst, std::abs (ours - theirs));
                }
                EXPECT_LT (worst, 1e-6);

                // |H| at the nominal cutoff is the section's Q: 0.3536, about -9.03 dB.
                const auto gainAtCutoff = std::abs (responseOf (stage.getBiquad(), frequency, sampleRate));
                EXPECT_NEAR (juce::Decibels::gainToDecibels (gainAtCutoff), -9.0309, 0.01);
            }
        }
    }
}

TEST (FilterKit, BandDesignsHaveUnityPassAndNotchAtTheCentre)
{
    // Each section of the band stop must be 0 at the centre and 1 at DC, while the band pass is
    // only held to unity gain for the product of its sections.
    for (const auto sampleRate : testSampleRates)
    {
        for (const auto frequency : { 100.0, 1000.0, 5000.0 })
        {
            for (const auto sections : { 1, 2 })
            {
                auto bandPass = makeFilter (sampleRate, 2, sections);
                auto bandStop = makeFilter (sampleRate, 3, sections);
                bandPass.design (frequency, q);
                bandStop.design (frequency, q);

                // The band-pass cascade has gain 1 at the centre; how the sections share it is
                // the design's choice.
                std::complex<double> passAtCentre (1.0, 0.0);

                for (int i = 0; i < sections; ++i)
                {
                    const auto& pass = bandPass.getStages()[(size_t) i];
                    const auto& stop = bandStop.getStages()[(size_t) i];
                    passAtCentre *= responseOf (pass.getBiquad(), frequency, sampleRate);
                    EXPECT_NEAR (std::abs (responseOf (stop.getBiquad(), frequency, sampleRate)), 0.0, 1e-9);
                    EXPECT_NEAR (std::abs (responseOf (stop.getBiquad(), 0.0, sampleRate)), 1.0, 1e-9);
                    // Stable: both poles inside the unit circle.
                    EXPECT_LT (pass.a2, 1.0);
                    // a2 < 1 together with |a1| < 1 + a2 is the stability condition for a
                    // second-order denominator 1 + a1 z^-1 + a2 z^-2.
                    EXPECT_LT (std::abs (pass.a1), 1.0 + pass.a2);
                }

                EXPECT_NEAR (std::abs (passAtCentre), 1.0, 1e-9);
            }
        }
    }
}

TEST (FilterKit, PrototypePoles)
{
    // Two sections give the four prototype poles that getPolePair pairs up. The pole checks below
    // use N = 2, so pole 1 sits at 3 pi / 4 (real part -0.7071) and pole 2 at 5 pi / 4 (imaginary
    // part -0.7071).
    auto filter = makeFilter (48000.0, 0, 2);

    // N = 2: phi = (2k + 1) pi / 4.
    EXPECT_NEAR (filter.getPole (1, q).real(), std::cos (3.0 * pi / 4.0), 1e-15);
    EXPECT_NEAR (filter.getPole (2, q).imag(), std::sin (5.0 * pi / 4.0), 1e-15);

    // M = 4: poles k and M - k + 1 are a conjugate pair.
    const auto [p1, p2] = filter.getPolePair (1);
    EXPECT_NEAR (p1.real(), p2.real(), 1e-15);
    EXPECT_NEAR (p1.imag(), -p2.imag(), 1e-15);
    EXPECT_EQ (filter.getGain(), 1.0f);
}

TEST (FilterKit, RampReachesANewTargetInFiveMilliseconds)
{
    auto filter = makeFilter (48000.0, 0, 1);
    filter.design (1000.0, q);

    const auto& stage = filter.getStages()[0];
    // 240 is 5 ms at 48 kHz; 0.005 * 44100 = 220.5 gives the 220 expected at the end.
    EXPECT_EQ (stage.g.getRampLength(), 240);
    // First coefficients are taken at once.
    EXPECT_FALSE (stage.g.isSmoothing());
    EXPECT_DOUBLE_EQ (stage.g.getCurrentValue(), stage.g.getTargetValue());

    // A second design starts a glide towards g = tan(pi * 2000 / 48000). It lasts exactly the ramp
    // length: still running after 239 samples, and landing on the target exactly at sample 240.
    filter.design (2000.0, q);
    const auto target = stage.g.getTargetValue();
    EXPECT_TRUE (relativelyNear (target, std::tan (pi * 2000.0 / 48000.0), 1e-14));

    for (int i = 0; i < 239; ++i)
        filter.process (0.0f);
    EXPECT_TRUE (stage.g.isSmoothing());
    EXPECT_NE (stage.g.getCurrentValue(), target);

    filter.process (0.0f);
    EXPECT_FALSE (stage.g.isSmoothing());
    EXPECT_EQ (stage.g.getCurrentValue(), target);

    EXPECT_EQ (makeFilter (44100.0, 0, 1).getStages()[0].g.getRampLength(), 220);
}

// A band filter moving its centre takes the same 5 ms to land on the new design, whatever
// the distance, sample by sample as in blocks.
TEST (FilterKit, BandPathsEndOnTheNewDesignInFiveMilliseconds)
{
    for (const auto sampleRate : { 44100.0, 48000.0 })
    {
        // 240 samples at 48 kHz and 220 at 44.1 kHz. The earlier designs at 20 and 1000 Hz are run
        // out over three such lengths, so each move starts with no glide already running.
        const auto length = (int) std::floor (0.005 * sampleRate);

        for (const auto type : { 2, 3 })
        {
            for (const auto to : { 20000.0, 1100.0, 25.0 })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " Hz, type " << type << ", to " << to << " Hz");
                auto filter = makeFilter (sampleRate, type, 2);
                filter.design (20.0, q);
                filter.design (1000.0, q);
                for (int i = 0; i < 3 * length; ++i)
                    filter.process (0.25f);

                // A separate filter designed straight at the destination gives the targets the
                // moving filter must land on.
                auto settled = makeFilter (sampleRate, type, 2);
                settled.design (to, q);

                filter.design (to, q);
                std::vector<float> samples ((size_t) length - 1, 0.25f);
                filter.process (samples.data(), length - 1);
                // One sample before the end, at least one of the two sections must still be
                // gliding, whether the move is short (1000 to 1100 Hz) or spans the range.
                EXPECT_TRUE (filter.getStages()[1].g.isSmoothing() || filter.getStages()[0].g.isSmoothing());

                filter.process (0.25f);
                for (size_t k = 0; k < 2; ++k)
                {
                    const auto& stage = filter.getStages()[k];
                    const auto& want = settled.getStages()[k];
                    EXPECT_FALSE (stage.g.isSmoothing() || stage.r.isSmoothing() || stage.bandPassMix.isSmoothing());
                    // Within rounding: a ramp ignores a target within rounding of its own.
                    EXPECT_TRUE (relativelyNear (stage.g.getCurrentValue(), want.g.getTargetValue(), 1e-12));
                    EXPECT_TRUE (relativelyNear (stage.r.getCurrentValue(), want.r.getTargetValue(), 1e-12));
                    EXPECT_NEAR (stage.highPassMix.getCurrentValue(), want.highPassMix.getTargetValue(), 1e-12 * std::abs (want.highPassMix.getTargetValue()));
                    EXPECT_NEAR (stage.bandPassMix.getCurrentValue(), want.bandPassMix.getTargetValue(), 1e-12 * std::abs (want.bandPassMix.getTargetValue()));
                    EXPECT_NEAR (stage.lowPassMix.getCurrentValue(), want.lowPassMix.getTargetValue(), 1e-12 * std::abs (want.lowPassMix.getTargetValue()));
                }
            }
        }
    }
}

TEST (FilterKit, RampIgnoresATargetWithinRounding)
{
    exl::dsp::CoefficientRamp ramp;
    // A ramp of 10 steps. After two steps towards 1.0, eight steps remain.
    ramp.reset (10);
    ramp.setCurrentAndTargetValue (0.0);
    ramp.setTargetValue (1.0);
    ramp.getNextValue();
    ramp.getNextValue();
    ASSERT_EQ (ramp.getCountdown(), 8);

    // 1 + 1e-16 rounds to exactly 1.0 in double, so the target does not change and the countdown
    // stays at 8. 1 + 1e-9 is a real change, so the glide restarts with all 10 steps.
    ramp.setTargetValue (1.0 + 1e-16);
    EXPECT_EQ (ramp.getCountdown(), 8);
    ramp.setTargetValue (1.0 + 1e-9);
    EXPECT_EQ (ramp.getCountdown(), 10);

    // A redesign that lands on the same coefficients leaves a running glide alone.
    auto filter = makeFilter (48000.0, 0, 1);
    filter.design (1000.0, q);
    filter.design (3000.0, q);
    for (int i = 0; i < 100; ++i)
        filter.process (0.0f);
    auto& stage = filter.getStages()[0];
    const auto countdown = stage.g.getCountdown();
    // The stage's own biquad is accepted, since setCoefficients returns true, but 100 samples into
    // a 240-sample glide the countdown must not restart.
    EXPECT_TRUE (stage.setCoefficients (stage.getBiquad()));
    EXPECT_EQ (stage.g.getCountdown(), countdown);
}

TEST (FilterKit, UnknownTypeIsLowPass)
{
    // Type 7 is outside 0..3. getType() reports 0, and the coefficients match a low pass designed
    // at the same frequency.
    auto seven = makeFilter (48000.0, 7, 1);
    auto zero = makeFilter (48000.0, 0, 1);
    seven.design (1234.0, q);
    zero.design (1234.0, q);

    EXPECT_EQ (seven.getType(), 0);
    EXPECT_EQ (seven.getStages()[0].b0, zero.getStages()[0].b0);
    EXPECT_EQ (seven.getStages()[0].a1, zero.getStages()[0].a1);
}

TEST (FilterKit, DesignFrequencyStaysBelowNyquist)
{
    struct Case
    {
        double sampleRate, frequency, designed;
    };
    // 20 kHz is pulled down to maxDesignFrequencyRatio * fs at 22050, 32000 and 40000 Hz but kept
    // at 44100 Hz and above. So the ratio times 40000 is below 20000, and the ratio times 44100 is
    // at least 20000.
    const Case cases[] = {
        { 22050.0, 20000.0, exl::dsp::maxDesignFrequencyRatio * 22050.0 },
        { 32000.0, 20000.0, exl::dsp::maxDesignFrequencyRatio * 32000.0 },
        { 40000.0, 20000.0, exl::dsp::maxDesignFrequencyRatio * 40000.0 },
        { 44100.0, 20000.0, 20000.0 },
        { 48000.0, 20000.0, 20000.0 },
        { 96000.0, 20000.0, 20000.0 },
    };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.sampleRate, 0, 2);
        filter.design (c.frequency, q);
        for (const auto& stage : filter.getStages())
        {
            EXPECT_TRUE (relativelyNear (stage.g.getTargetValue(), std::tan (pi * c.designed / c.sampleRate), 1e-13)) << c.sampleRate;
            EXPECT_TRUE (std::isfinite (stage.r.getTargetValue()));
        }
    }

    // A NaN or negative frequency both come out as 0 rather than passing through.
    EXPECT_EQ (exl::dsp::limitDesignFrequency (std::nan (""), 48000.0), 0.0);
    EXPECT_EQ (exl::dsp::limitDesignFrequency (-5.0, 48000.0), 0.0);
}

// The coefficients of a section come out bit for bit as the complex formulas give them, for
// every design the effects make and for biquads around and beyond the stable ones.
TEST (FilterKit, StateVariableCoefficientsAreTheComplexFormulasBitForBit)
{
    // The reference conversion uses complex square roots so that negative radicands need no
    // special cases. For the 48 kHz, 1000 Hz low pass, 1 + a1 + a2 = 0.01444 gives sA = 0.1202i,
    // and a1 - 1 - a2 = -3.3622 gives sB = 1.8336i. That yields g = 0.1202 / 1.8336 = 0.06554 and
    // r = -0.3117 / -0.2203, about 1.414. highPassMix is H at z = -1 and lowPassMix is H at DC.
    const auto viaComplex = [] (const exl::dsp::Biquad& b, exl::dsp::StateVariableCoefficients& c) {
        using Complex = std::complex<double>;
        const auto sA = std::sqrt (Complex (-1.0 - b.a1 - b.a2, 0.0));
        const auto sB = std::sqrt (Complex (b.a1 - 1.0 - b.a2, 0.0));
        const auto product = sA * sB;
        c.g = (sA / sB).real();
        c.r = ((b.a2 - 1.0) / product).real();
        c.highPassMix = (b.b0 - b.b1 + b.b2) / (1.0 - b.a1 + b.a2);
        c.bandPassMix = (-2.0 * (b.b0 - b.b2) / product).real();
        c.lowPassMix = (b.b0 + b.b1 + b.b2) / (1.0 + b.a1 + b.a2);
        return std::isfinite (c.g) && std::isfinite (c.r) && std::isfinite (c.highPassMix)
            && std::isfinite (c.bandPassMix) && std::isfinite (c.lowPassMix);
    };

    // Every mismatch is counted, but only the first five are reported with their biquads, so a
    // systematic difference does not flood the log.
    size_t mismatches = 0;
    const auto check = [&] (const exl::dsp::Biquad& b) {
        exl::dsp::StateVariableCoefficients fast, slow;
        // Both the finite flag and, when finite, every byte of the result must agree. The byte
        // comparison makes a signed zero or the last bit of any term count as a mismatch.
        const auto fastFinite = fast.computeFrom (b);
        const auto slowFinite = viaComplex (b, slow);
        // Non-finite results are refused either way; their values are never used.
        if (fastFinite != slowFinite || (slowFinite && std::memcmp (&fast, &slow, sizeof (fast)) != 0))
        {
            if (++mismatches <= 5)
                ADD_FAILURE() << b.b0 << " " << b.b1 << " " << b.b2 << " " << b.a1 << " " << b.a2;
        }
    };

    // At each rate this checks 2^18 + 1 = 262145 allpass cutoffs, then about 1037 frequencies from
    // 1 Hz to 30 kHz for each type. Those frequencies go past Nyquist at the lower rates, and
    // every one of the four sections is checked at each.
    for (const auto rate : { 8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        // Every allpass cutoff the knob's float range reaches in steps of 2^-18.
        for (int k = 0; k <= (1 << 18); ++k)
            check (exl::dsp::AllpassFilter::design ((double) qvl::cutoffToFrequency ((float) k / (float) (1 << 18)), rate));

        for (const auto type : { 0, 1, 2, 3 })
        {
            auto filter = makeFilter (rate, type, 4);
            for (double f = 1.0; f < 30000.0; f *= 1.01)
            {
                filter.design (f, q);
                for (const auto& stage : filter.getStages())
                    check ({ stage.b0, stage.b1, stage.b2, stage.a0, stage.a1, stage.a2 });
            }
        }
    }

    // Biquads of every kind: stable and not, tiny and huge radicands, zero and signed-zero
    // numerators, non-finite terms.
    juce::Random random (27);
    // The scales range from 1e-300 to 1e300, so sums and products of the terms can underflow to
    // zero or overflow to infinity.
    const double scales[] = { 1e-300, 1e-160, 1e-101, 1e-99, 1e-20, 1e-8, 1.0, 2.0, 1e5, 1e6, 1e7, 1e160, 1e300 };
    for (int i = 0; i < 200000; ++i)
    {
        const auto pick = [&] { return (random.nextDouble() * 2.0 - 1.0) * scales[random.nextInt ((int) std::size (scales))]; };
        const auto a2 = random.nextBool() ? pick() : random.nextDouble() * 2.0 - 1.0;
        // a1 often near the edges where 1 + a1 + a2 or 1 - a1 + a2 reaches zero.
        const auto a1 = random.nextInt (3) == 0 ? pick() : (random.nextBool() ? 1.0 : -1.0) * (1.0 + a2) + pick() * 1e-3;
        // A quarter of the time b2 equals b0, so b0 - b2 is exactly zero in the band-pass mix.
        const auto b0 = pick(), b2 = random.nextInt (4) == 0 ? b0 : pick();
        check ({ b0, pick(), b2, 1.0, a1, a2 });
    }

    const auto inf = std::numeric_limits<double>::infinity();
    // Hand-picked cases: all-zero and signed-zero terms; a1 = -2, a2 = 1, where 1 + a1 + a2 = 0;
    // a1 = 2, a2 = 1, where 1 - a1 + a2 = 0; and an infinite or NaN term in the denominator or the
    // numerator.
    for (const exl::dsp::Biquad& b : std::initializer_list<exl::dsp::Biquad> {
             { 0.0, 0.0, 0.0, 1.0, 0.0, 0.0 }, { -0.0, 0.0, 0.0, 1.0, 0.0, 1.0 }, { 0.0, 0.0, -0.0, 1.0, -0.0, -0.0 },
             { 1.0, 0.0, 1.0, 1.0, -2.0, 1.0 }, { 1.0, 0.0, 0.0, 1.0, 2.0, 1.0 }, { 1.0, 1.0, 1.0, 1.0, inf, 0.5 },
             { 1.0, 1.0, 1.0, 1.0, 0.1, -inf }, { 1.0, 1.0, 1.0, 1.0, std::nan (""), 0.5 }, { inf, 1.0, 1.0, 1.0, 0.1, 0.5 } })
        check (b);

    EXPECT_EQ (mismatches, 0u);
}

TEST (FilterKit, NonFiniteDesignKeepsThePreviousTargets)
{
    for (const auto type : { 0, 1, 2, 3 })
    {
        auto filter = makeFilter (48000.0, type, 2);
        filter.design (1000.0, q);

        // A copy of the stages taken before the bad designs, so the targets can be compared after
        // them.
        std::vector<FilterStage> before (filter.getStages());

        filter.design (std::nan (""), q); // frequency 0: singular design
        // Only the low and high pass are given q = 0; the band types skip this case.
        if (type < 2)
            filter.design (1000.0, 0.0); // q 0: infinite damping term
        // With the rate set to 0, the design at 1000 Hz that follows must be refused as well.
        filter.setSampleRate (0.0);      // no rate: 0 / 0
        filter.design (1000.0, q);

        // After all three refusals, each section still holds the targets and b0 of the first
        // design, exactly.
        for (size_t i = 0; i < before.size(); ++i)
        {
            const auto& stage = filter.getStages()[i];
            EXPECT_EQ (stage.g.getTargetValue(), before[i].g.getTargetValue()) << type;
            EXPECT_EQ (stage.r.getTargetValue(), before[i].r.getTargetValue()) << type;
            EXPECT_EQ (stage.lowPassMix.getTargetValue(), before[i].lowPassMix.getTargetValue()) << type;
            EXPECT_EQ (stage.b0, before[i].b0) << type;
        }
    }

    FilterStage stage;
    // A fresh stage refuses a NaN denominator term and is still marked as having no coefficients.
    EXPECT_FALSE (stage.setCoefficients ({ 1.0, 0.0, 0.0, 1.0, std::nan (""), 0.0 }));
    EXPECT_FALSE (stage.hasCoefficients);
}

TEST (FilterKit, NonFiniteStateIsReset)
{
    auto filter = makeFilter (48000.0, 0, 2);
    filter.design (1000.0, q);

    // Ten samples first, so both sections hold non-zero state when the bad sample arrives.
    for (int i = 0; i < 10; ++i)
        filter.process (0.5f);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // The first section, which the bad sample reaches, is reset and passes on 0; the
        // second carries on from its own finite state.
        EXPECT_TRUE (std::isfinite (filter.process (bad)));
        const auto& first = filter.getStages()[0];
        EXPECT_EQ (first.s1, 0.0);
        EXPECT_EQ (first.s2, 0.0);
        EXPECT_EQ (first.output, 0.0);
    }

    // And the filter works on afterwards.
    float y = 0.0f;
    // One second of constant 1.0 through the low pass settles at its DC gain of 1, which shows the
    // reset left the filter working.
    for (int i = 0; i < 48000; ++i)
        y = filter.process (1.0f);
    EXPECT_NEAR (y, 1.0f, 1e-3f);
}

TEST (FilterKit, OrderChangesKeepTheFirstSectionAndNeverReallocate)
{
    auto filter = makeFilter (48000.0, 0, 1);
    filter.design (1000.0, q);

    // Alternating input leaves non-zero state in the first section, which the order changes must
    // keep.
    for (int i = 0; i < 64; ++i)
        filter.process (i % 2 == 0 ? 1.0f : -0.3f);

    const auto s1 = filter.getStages()[0].s1;
    const auto s2 = filter.getStages()[0].s2;
    const auto* storage = filter.getStages().data();

    filter.setOrder (2);
    ASSERT_EQ (filter.getOrder(), 2);
    EXPECT_EQ (filter.getStages().data(), storage); // within the reserved room
    EXPECT_EQ (filter.getStages()[0].s1, s1);
    EXPECT_EQ (filter.getStages()[0].s2, s2);

    // The new section: zero state, the 5 ms glide of the current rate, first targets at once.
    const auto& added = filter.getStages()[1];
    EXPECT_EQ (added.s1, 0.0);
    EXPECT_EQ (added.g.getRampLength(), 240);
    // The first design after the order grows is taken at once by the new section, with no glide,
    // while the first section keeps its state.
    filter.design (1000.0, q);
    EXPECT_FALSE (filter.getStages()[1].g.isSmoothing());
    EXPECT_TRUE (relativelyNear (filter.getStages()[1].g.getCurrentValue(), std::tan (pi * 1000.0 / 48000.0), 1e-14));

    // Shrinking back to one section keeps the first section's state, and the storage stays in the
    // reserved room.
    filter.setOrder (1);
    EXPECT_EQ (filter.getOrder(), 1);
    EXPECT_EQ (filter.getStages()[0].s1, s1);
    EXPECT_EQ (filter.getStages().data(), storage);
}

TEST (FilterKit, ResetClearsStatesAndKeepsGlides)
{
    auto filter = makeFilter (48000.0, 0, 1);
    filter.design (1000.0, q);
    // Two designs and one sample leave a glide part-way, so the countdown read below is mid-ramp.
    filter.design (2000.0, q);
    filter.process (1.0f);

    const auto countdown = filter.getStages()[0].g.getCountdown();
    filter.reset();

    const auto& stage = filter.getStages()[0];
    EXPECT_EQ (stage.s1, 0.0);
    EXPECT_EQ (stage.s2, 0.0);
    EXPECT_EQ (stage.output, 0.0);
    EXPECT_EQ (stage.b0, 0.0);
    // Reset clears the states, the output and b0 but leaves the countdown alone, so a glide in
    // progress continues after the reset.
    EXPECT_EQ (stage.g.getCountdown(), countdown);
}

TEST (FilterKit, CascadeWithoutSectionsPassesThrough)
{
    // Order 0 leaves no sections, and process() returns its input unchanged.
    auto filter = makeFilter (48000.0, 0, 0);
    filter.design (1000.0, q);
    EXPECT_EQ (filter.process (0.25f), 0.25f);
}

TEST (FilterKit, NewProcessorIsAFortyEightKilohertzLowPassOfOneSection)
{
    exl::dsp::StateVariableFilterProcessor<ButterFilter> processor;
    const auto& filter = processor.getFilter();
    // A default processor runs at 48 kHz as a one-section low pass, with room for at least two
    // sections.
    EXPECT_EQ (filter.getSampleRate(), 48000.0);
    EXPECT_EQ (filter.getOrder(), 1);
    EXPECT_EQ (filter.getType(), 0);
    EXPECT_GE (filter.getStages().capacity(), 2u);
}

namespace
{
// A biquad of the kind the effects load: an allpass at f (every mix non-zero).
exl::dsp::Biquad allpassAt (double frequency)
{
    const auto k = std::tan (pi * frequency / 48000.0);
    const auto a = k / q;
    const auto a0 = 1.0 + a + k * k;
    const auto c1 = (1.0 - a + k * k) / a0;
    const auto c2 = (2.0 * k * k - 2.0) / a0;
    return { c1, c2, 1.0, 1.0, c2, c1 };
}

bool sameBits (double a, double b)
{
    // Compares the raw bits, so -0 and 0 differ, and a NaN can equal a NaN with the same bits
    // where == would fail.
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

void expectSameStage (const FilterStage& a, const FilterStage& b, const std::string& where)
{
    EXPECT_TRUE (sameBits (a.s1, b.s1) && sameBits (a.s2, b.s2)) << where;
    EXPECT_TRUE (sameBits (a.input, b.input) && sameBits (a.output, b.output)) << where;

    // Each of the five ramps must agree in both current value and remaining countdown, not only in
    // its target.
    const exl::dsp::CoefficientRamp* rampsA[] = { &a.g, &a.r, &a.highPassMix, &a.bandPassMix, &a.lowPassMix };
    const exl::dsp::CoefficientRamp* rampsB[] = { &b.g, &b.r, &b.highPassMix, &b.bandPassMix, &b.lowPassMix };
    for (int c = 0; c < 5; ++c)
    {
        EXPECT_TRUE (sameBits (rampsA[c]->getCurrentValue(), rampsB[c]->getCurrentValue())) << where << " ramp " << c;
        EXPECT_EQ (rampsA[c]->getCountdown(), rampsB[c]->getCountdown()) << where << " ramp " << c;
    }
}
} // namespace

// The voices side by side give what each voice's cascade gives alone, bit for bit: outputs,
// states and glides, for identical stages (whose glides are stepped once) and different ones,
// any voice count, glides that end at different samples, and a non-finite input.
TEST (FilterKit, VoicesInLockstepMatchEachCascadeAlone)
{
    struct Setup
    {
        // The voice count, the sections per voice, and whether the sections of a voice share one
        // frequency or are spread 700 Hz apart.
        int voices, sections;
        bool identicalStages;
        // Voice 0's first and voice 1's last section get huge output mixes, and loud input
        // makes their outputs overflow while their states stay finite.
        bool overflow = false;
    };

    // Voice counts from 1 to 16, including counts that are not multiples of four, with alike and
    // differing sections. The last two setups add overflowing outputs.
    for (const auto setup : { Setup { 1, 1, true }, Setup { 3, 2, true }, Setup { 4, 4, true }, Setup { 5, 3, false },
                              Setup { 9, 2, false }, Setup { 16, 4, true }, Setup { 16, 2, false }, Setup { 12, 4, false },
                              Setup { 3, 1, true, true }, Setup { 16, 4, false, true } })
    {
        const auto biquadFor = [&] (int v, int k, double frequency) {
            auto b = allpassAt (frequency);
            // The numerator of these two sections is scaled by 1e300; the denominator is
            // unchanged, so the states stay finite.
            if (setup.overflow && ((v == 0 && k == 0) || (v == 1 && k == setup.sections - 1)))
                for (auto* c : { &b.b0, &b.b1, &b.b2 })
                    *c *= 1.0e300;
            return b;
        };

        std::vector<std::vector<FilterStage>> lockstep ((size_t) setup.voices);
        for (int v = 0; v < setup.voices; ++v)
        {
            for (int k = 0; k < setup.sections; ++k)
            {
                auto& stage = lockstep[(size_t) v].emplace_back();
                stage.setRampLength (240);
                stage.setCoefficients (biquadFor (v, k, 300.0 + 150.0 * v + (setup.identicalStages ? 0.0 : 700.0 * k)));
            }
        }
        // Taken after the first coefficients are set, so both copies start from identical stages
        // and glides.
        auto alone = lockstep;

        std::vector<std::vector<float>> signal ((size_t) setup.voices);
        int sample = 0;
        // The same retargeting is applied to both copies, so they can only drift apart through
        // processing. Voices with (v + step) % 3 == 0 keep their targets, so the glides end at
        // different samples.
        const auto design = [&] (int step) {
            // Some voices retarget at each step, so their glides end at different samples.
            for (int v = 0; v < setup.voices; ++v)
                if ((v + step) % 3 != 0)
                    for (int k = 0; k < setup.sections; ++k)
                        for (auto* cascades : { &lockstep, &alone })
                            (*cascades)[(size_t) v][(size_t) k].setCoefficients (
                                biquadFor (v, k, 2000.0 + 400.0 * step + 90.0 * v + (setup.identicalStages ? 0.0 : 500.0 * k)));
        };

        int step = 0;
        // Block lengths include 1 sample and 300, which is longer than the 240-sample glide.
        // design(step++) means the signal loop sees step 1 on the first block, so step 7 is the
        // 300-sample block, the only one that has an index 290.
        for (const auto length : { 50, 1, 31, 33, 100, 64, 300, 7, 240 })
        {
            design (step++);
            std::vector<std::vector<float>*> pointers;
            std::vector<float*> samples;
            std::vector<std::vector<FilterStage>*> cascades;

            for (int v = 0; v < setup.voices; ++v)
            {
                auto& s = signal[(size_t) v];
                s.resize ((size_t) length);
                for (int i = 0; i < length; ++i)
                {
                    s[(size_t) i] = 0.5f * std::sin (0.01f * (float) (sample + i) * (float) (v + 1));
                    // Bad input while the glides run and once they have ended.
                    if ((v == 2 && step == 4 && i == 3) || (v == 0 && step == 7 && i == 290))
                        s[(size_t) i] = NAN;
                    if (v == 1 && step == 8 && i == 5)
                        s[(size_t) i] = INFINITY;
                    // Step 6 is the 64-sample block, where voices 0 and 1 get loud input in the
                    // overflow setups.
                    if (setup.overflow && v < 2 && step == 6)
                        s[(size_t) i] *= 1.0e30f;
                }
                samples.push_back (s.data());
                cascades.push_back (&lockstep[(size_t) v]);
            }

            // Computed before processCascades runs, because the runner writes its output back into
            // signal, which samples points into.
            const auto expected = [&] {
                std::vector<std::vector<float>> out (signal);
                for (int v = 0; v < setup.voices; ++v)
                    for (auto& x : out[(size_t) v])
                        x = exl::dsp::processCascade (alone[(size_t) v], x);
                return out;
            }();

            exl::dsp::processCascades (cascades.data(), samples.data(), setup.voices, length);
            sample += length;

            const auto where = std::to_string (setup.voices) + " voices, " + std::to_string (setup.sections) + " sections, step "
                             + std::to_string (step);
            for (int v = 0; v < setup.voices; ++v)
            {
                // Compared as bytes, so a NaN output must match bit for bit as well.
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (std::memcmp (&signal[(size_t) v][(size_t) i], &expected[(size_t) v][(size_t) i], sizeof (float)), 0)
                        << where << ", voice " << v << ", sample " << i;
                for (int k = 0; k < setup.sections; ++k)
                    expectSameStage (lockstep[(size_t) v][(size_t) k], alone[(size_t) v][(size_t) k],
                                     where + ", voice " + std::to_string (v) + ", section " + std::to_string (k));
            }
        }
    }
}

// Voices held in lanes across blocks, with designs loaded straight into the lanes between
// blocks, give what each voice's stages give alone, bit for bit: outputs, and once put back,
// states, biquads and glides. Every lane count and section count; loads of a new design, of
// the same one, of one within rounding, of a refused one and into part of the voices; a voice
// whose first design arrives while held; glides of 0 and 240 steps; bad input; a put back and
// take in part-way.
TEST (FilterKit, VoicesHeldInLanesAcrossBlocksMatchEachCascadeAlone)
{
    struct Setup
    {
        // rampLength 0 checks that designs are taken at once rather than glided.
        int voices, sections, rampLength;
    };

    for (const auto setup : { Setup { 1, 1, 240 }, Setup { 2, 4, 240 }, Setup { 3, 2, 240 }, Setup { 4, 3, 240 }, Setup { 7, 4, 240 },
                              Setup { 8, 1, 0 }, Setup { 11, 2, 240 }, Setup { 12, 4, 240 }, Setup { 13, 3, 240 }, Setup { 16, 4, 240 },
                              Setup { 16, 2, 0 } })
    {
        const auto where = std::to_string (setup.voices) + " voices, " + std::to_string (setup.sections) + " sections, ramp "
                         + std::to_string (setup.rampLength);
        SCOPED_TRACE (where);

        // The last voice has no coefficients until the first load.
        std::vector<std::vector<FilterStage>> alone ((size_t) setup.voices);
        for (int v = 0; v < setup.voices; ++v)
        {
            for (int k = 0; k < setup.sections; ++k)
            {
                auto& stage = alone[(size_t) v].emplace_back();
                stage.setRampLength (setup.rampLength);
                // The last voice gets no first design unless it is the only voice, so its first
                // coefficients arrive while it is held in the lanes.
                if (v < setup.voices - 1 || setup.voices == 1)
                    stage.setCoefficients (allpassAt (300.0 + 150.0 * v));
            }
        }

        // held is run through the lanes and alone sample by sample; both start as the same stages.
        auto held = alone;
        std::vector<std::vector<FilterStage>*> cascades;
        for (auto& stages : held)
            cascades.push_back (&stages);

        exl::dsp::CascadeLanes lanes;
        // Every setup has alike sections and at most 16 voices, so canHold must accept it.
        ASSERT_TRUE (exl::dsp::CascadeLanes::canHold (cascades.data(), setup.voices));
        lanes.takeIn (cascades.data(), setup.voices);
        ASSERT_EQ (lanes.getNumVoices(), setup.voices);
        ASSERT_EQ (lanes.getNumSections(), setup.sections);

        const auto expectStagesAlike = [&] (const std::string& when) {
            for (int v = 0; v < setup.voices; ++v)
            {
                for (int k = 0; k < setup.sections; ++k)
                {
                    const auto& a = held[(size_t) v][(size_t) k];
                    const auto& b = alone[(size_t) v][(size_t) k];
                    const auto at = when + ", voice " + std::to_string (v) + ", section " + std::to_string (k);
                    expectSameStage (a, b, at);
                    EXPECT_TRUE (a.hasSameCoefficientsAs (b)) << at;
                    EXPECT_EQ (a.g.getRampLength(), b.g.getRampLength()) << at;
                }
            }
        };

        std::vector<std::vector<float>> signal ((size_t) setup.voices);
        int sample = 0;
        int step = 0;

        // step is incremented before each block, so the first block is step 1. Step 7 is again the
        // 300-sample block that holds index 290.
        for (const auto length : { 50, 1, 31, 33, 100, 64, 300, 7, 240, 32, 500 })
        {
            ++step;

            // Before most blocks some voices take a design: a new one, or (step 3) the one they
            // hold, or (step 5) one within rounding of it, or (step 6) a refused one; step 8
            // loads only the first half of the voices.
            exl::dsp::LaneDesigns designs;
            for (int v = 0; v < setup.voices; ++v)
            {
                auto frequency = 2000.0 + 400.0 * step + 90.0 * v;
                if (step == 3 || step == 5)
                    frequency = 2000.0 + 400.0 * 2 + 90.0 * v;
                auto biquad = allpassAt (frequency);
                if (step == 5)
                    biquad.b0 = std::nextafter (biquad.b0, 1.0);
                exl::dsp::StateVariableCoefficients c;
                // Voices with (v + step) % 3 == 0 get a design marked not finite, which a load
                // must skip. At step 6 voice 0 is also refused.
                auto finite = c.computeFrom (biquad) && (v + step) % 3 != 0;
                if (step == 6 && v == 0)
                    finite = false;
                designs.set (v, biquad, c, finite);
            }

            // Step 8 loads only the first half, rounded up: 5 voices load 3, and 1 voice loads 1.
            // Step 4 loads nothing.
            const auto numToLoad = step == 8 ? (setup.voices + 1) / 2 : setup.voices;
            if (step != 4)
            {
                lanes.load (designs, numToLoad);
                // The reference takes only finite designs, and only into stages that do not
                // already hold that biquad. The lanes must match that, which is what step 3
                // checks.
                for (int v = 0; v < numToLoad; ++v)
                    if (designs.finite[v])
                        for (auto& stage : alone[(size_t) v])
                            if (! stage.holds (designs.biquadOf (v)))
                                stage.applyCoefficients (designs.biquadOf (v), designs.coefficientsOf (v));
            }

            std::vector<float*> samples;
            for (int v = 0; v < setup.voices; ++v)
            {
                auto& s = signal[(size_t) v];
                s.resize ((size_t) length);
                for (int i = 0; i < length; ++i)
                {
                    s[(size_t) i] = 0.5f * std::sin (0.01f * (float) (sample + i) * (float) (v + 1));
                    // At step 2 the last voice gets NaN for the whole block.
                    if (v == setup.voices - 1 && step == 2)
                        s[(size_t) i] = NAN;
                    if (v == 0 && step == 7 && i == 290)
                        s[(size_t) i] = INFINITY;
                }
                samples.push_back (s.data());
            }

            // Taken before the lanes run, because lanes.process writes its output back into
            // signal.
            auto expected = signal;
            for (int v = 0; v < setup.voices; ++v)
                for (auto& x : expected[(size_t) v])
                    x = exl::dsp::processCascade (alone[(size_t) v], x);

            lanes.process (samples.data(), length);
            sample += length;

            for (int v = 0; v < setup.voices; ++v)
                ASSERT_EQ (std::memcmp (signal[(size_t) v].data(), expected[(size_t) v].data(), (size_t) length * sizeof (float)), 0)
                    << "step " << step << ", voice " << v;

            // Putting the voices back and taking them in again part-way must leave the stages
            // exactly as processing alone would.
            if (step == 6)
            {
                lanes.putBack (cascades.data());
                EXPECT_FALSE (lanes.isHolding());
                expectStagesAlike ("put back at step 6");
                ASSERT_TRUE (exl::dsp::CascadeLanes::canHold (cascades.data(), setup.voices));
                lanes.takeIn (cascades.data(), setup.voices);
            }
        }

        // The final put back must return states, biquads and glides identical to those run alone.
        lanes.putBack (cascades.data());
        expectStagesAlike ("put back at the end");
    }
}

// Only cascades whose sections all carry the same coefficients, 1 to 4 of them, in 1 to 16
// voices of the same length, can be held.
TEST (FilterKit, LanesHoldOnlyCascadesOfAlikeSections)
{
    // Every section of a cascade is given the same allpass at 1000 Hz and the same 240-sample
    // glide, so cascades built here are alike.
    const auto cascadeOf = [] (int sections) {
        std::vector<FilterStage> stages ((size_t) sections);
        for (auto& stage : stages)
        {
            stage.setRampLength (240);
            stage.setCoefficients (allpassAt (1000.0));
        }
        return stages;
    };

    struct Case
    {
        const char* what;
        std::vector<int> sections;
        bool alike;
        bool holds;
    };
    // Together these cases set the limits: up to 16 voices, 1 to 4 sections, the same length in
    // every voice, and sections that all carry the same coefficients.
    const Case cases[] = {
        { "one voice, one section", { 1 }, true, true },
        { "sixteen voices of four", std::vector<int> (16, 4), true, true },
        { "seventeen voices", std::vector<int> (17, 2), true, false },
        { "five sections", { 5, 5 }, true, false },
        { "no sections", { 0, 0 }, true, false },
        { "lengths differ", { 2, 3 }, true, false },
        { "sections differ", { 2, 2 }, false, false },
    };

    for (const auto& c : cases)
    {
        std::vector<std::vector<FilterStage>> voices;
        for (const auto sections : c.sections)
            voices.push_back (cascadeOf (sections));
        // Only the last section of the last voice is retuned, to 2000 Hz, which is enough to make
        // canHold refuse.
        if (! c.alike)
            voices.back().back().setCoefficients (allpassAt (2000.0));

        std::vector<std::vector<FilterStage>*> cascades;
        for (auto& stages : voices)
            cascades.push_back (&stages);

        EXPECT_EQ (exl::dsp::CascadeLanes::canHold (cascades.data(), (int) cascades.size()), c.holds) << c.what;
    }

    // Alike but for one section's glide length: a load would glide them apart.
    auto stages = cascadeOf (2);
    // Everything else matches, but a 480-sample glide next to a 240-sample one must be refused.
    stages[1].setRampLength (480);
    auto* cascade = &stages;
    EXPECT_FALSE (exl::dsp::CascadeLanes::canHold (&cascade, 1));

    // No cascades at all are refused.
    EXPECT_FALSE (exl::dsp::CascadeLanes::canHold (nullptr, 0));
}
