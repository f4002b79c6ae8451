#include "dsp/kit/FilterKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace exl::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;

bool allFinite (const Biquad& b) noexcept
{
    return std::isfinite (b.b0) && std::isfinite (b.b1) && std::isfinite (b.b2)
        && std::isfinite (b.a0) && std::isfinite (b.a1) && std::isfinite (b.a2);
}

void normalise (Biquad& b) noexcept
{
    if (b.a0 != 0.0)
    {
        const auto scale = 1.0 / b.a0;
        b.b0 *= scale;
        b.b1 *= scale;
        b.b2 *= scale;
        b.a0 *= scale;
        b.a1 *= scale;
        b.a2 *= scale;
    }
}
} // namespace

//==============================================================================
bool CoefficientRamp::approximatelyEqual (double a, double b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<double>::min()
        || difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void CoefficientRamp::reset (int numSteps) noexcept
{
    stepsToTarget = std::max (numSteps, 0);
    setCurrentAndTargetValue (target);
}

void CoefficientRamp::setCurrentAndTargetValue (double newValue) noexcept
{
    current = target = newValue;
    countdown = 0;
}

void CoefficientRamp::setTargetValue (double newValue) noexcept
{
    setTargetValue (newValue, stepsToTarget);
}

void CoefficientRamp::setTargetValue (double newValue, int numSteps) noexcept
{
    if (approximatelyEqual (newValue, target))
        return;

    if (numSteps <= 0)
    {
        setCurrentAndTargetValue (newValue);
        return;
    }

    target = newValue;
    countdown = numSteps;
    step = (target - current) / (double) countdown;
}

double CoefficientRamp::getNextValue() noexcept
{
    if (countdown <= 0)
        return target;

    --countdown;
    current = countdown > 0 ? current + step : target;
    return current;
}

//==============================================================================
bool StateVariableCoefficients::computeFrom (const Biquad& q) noexcept
{
    using Complex = std::complex<double>;

    const auto sA = std::sqrt (Complex (-1.0 - q.a1 - q.a2, 0.0));
    const auto sB = std::sqrt (Complex (q.a1 - 1.0 - q.a2, 0.0));
    const auto product = sA * sB;

    g = (sA / sB).real();
    r = ((q.a2 - 1.0) / product).real();
    highPassMix = (q.b0 - q.b1 + q.b2) / (1.0 - q.a1 + q.a2);
    bandPassMix = (-2.0 * (q.b0 - q.b2) / product).real();
    lowPassMix = (q.b0 + q.b1 + q.b2) / (1.0 + q.a1 + q.a2);

    return std::isfinite (g) && std::isfinite (r) && std::isfinite (highPassMix)
        && std::isfinite (bandPassMix) && std::isfinite (lowPassMix);
}

int rampLengthForSampleRate (double sampleRate) noexcept
{
    const auto steps = std::floor (0.005 * sampleRate);

    // Range-checked: NaN, negative and absurd rates give no glide rather than overflow.
    if (! (steps > 0.0))
        return 0;
    if (steps >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return (int) steps;
}

double limitDesignFrequency (double frequency, double sampleRate) noexcept
{
    const auto highest = maxDesignFrequencyRatio * sampleRate;

    if (! (frequency > 0.0))
        return 0.0;
    return frequency < highest ? frequency : highest;
}

//==============================================================================
bool FilterStage::setCoefficients (const Biquad& biquad) noexcept
{
    StateVariableCoefficients coefficients;

    if (! allFinite (biquad) || ! coefficients.computeFrom (biquad))
        return false;

    applyCoefficients (biquad, coefficients);
    return true;
}

void FilterStage::applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& c) noexcept
{
    b0 = biquad.b0;
    b1 = biquad.b1;
    b2 = biquad.b2;
    a0 = biquad.a0;
    a1 = biquad.a1;
    a2 = biquad.a2;

    if (! hasCoefficients)
    {
        g.setCurrentAndTargetValue (c.g);
        r.setCurrentAndTargetValue (c.r);
        highPassMix.setCurrentAndTargetValue (c.highPassMix);
        bandPassMix.setCurrentAndTargetValue (c.bandPassMix);
        lowPassMix.setCurrentAndTargetValue (c.lowPassMix);
        hasCoefficients = true;
        return;
    }

    g.setTargetValue (c.g);
    r.setTargetValue (c.r);
    highPassMix.setTargetValue (c.highPassMix);
    bandPassMix.setTargetValue (c.bandPassMix);
    lowPassMix.setTargetValue (c.lowPassMix);
}

void FilterStage::applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& c, int glideSteps) noexcept
{
    if (! hasCoefficients)
    {
        applyCoefficients (biquad, c);
        return;
    }

    b0 = biquad.b0;
    b1 = biquad.b1;
    b2 = biquad.b2;
    a0 = biquad.a0;
    a1 = biquad.a1;
    a2 = biquad.a2;

    g.setTargetValue (c.g, glideSteps);
    r.setTargetValue (c.r, glideSteps);
    highPassMix.setTargetValue (c.highPassMix, glideSteps);
    bandPassMix.setTargetValue (c.bandPassMix, glideSteps);
    lowPassMix.setTargetValue (c.lowPassMix, glideSteps);
}

void FilterStage::setRampLength (int numSteps) noexcept
{
    g.reset (numSteps);
    r.reset (numSteps);
    highPassMix.reset (numSteps);
    bandPassMix.reset (numSteps);
    lowPassMix.reset (numSteps);
}

void FilterStage::processSample() noexcept
{
    const auto gv = g.getNextValue();
    const auto rv = r.getNextValue();
    const auto hpMix = highPassMix.getNextValue();
    const auto bpMix = bandPassMix.getNextValue();
    const auto lpMix = lowPassMix.getNextValue();

    const auto hp = (input - (2.0 * rv + gv) * s1 - s2) / (1.0 + 2.0 * rv * gv + gv * gv);
    const auto bp = gv * hp + s1;
    const auto lp = gv * bp + s2;
    s1 = s1 + 2.0 * gv * hp;
    s2 = s2 + 2.0 * gv * bp;
    output = hpMix * hp + bpMix * bp + lpMix * lp;

    // Guard rail: a non-finite input or a blown-up state would otherwise stay forever.
    if (! (std::isfinite (output) && std::isfinite (s1) && std::isfinite (s2)))
    {
        s1 = 0.0;
        s2 = 0.0;
        output = 0.0;
    }
}

void FilterStage::clear() noexcept
{
    input = s1 = s2 = output = 0.0;
    b0 = b1 = b2 = a0 = a1 = a2 = 0.0;
}

//==============================================================================
CascadedIIRFilter::CascadedIIRFilter()
{
    poles.reserve (128);
}

void CascadedIIRFilter::reset()
{
    for (auto& stage : stages)
        stage.clear();

    forgetLastDesign();
}

void CascadedIIRFilter::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto length = rampLengthForSampleRate (sampleRate);

    for (auto& stage : stages)
        stage.setRampLength (length);

    forgetLastDesign();
}

void CascadedIIRFilter::reserveSections (int numSections)
{
    numSections = std::clamp (numSections, 0, maxSections);
    stages.reserve ((size_t) numSections);
    pending.reserve ((size_t) numSections);
    poles.reserve ((size_t) std::max (128, 2 * numSections));
}

void CascadedIIRFilter::setOrder (int numSections)
{
    numSections = std::clamp (numSections, 0, maxSections);
    const auto oldSize = stages.size();

    stages.resize ((size_t) numSections);
    pending.resize ((size_t) numSections);
    poles.assign (2 * (size_t) numSections, {});

    const auto length = rampLengthForSampleRate (sampleRate);
    for (auto i = oldSize; i < stages.size(); ++i)
        stages[i].setRampLength (length);

    forgetLastDesign();
}

void CascadedIIRFilter::setType (int newType)
{
    switch (newType)
    {
        case (int) FilterType::highPass: designFunction = &CascadedIIRFilter::highPass; break;
        case (int) FilterType::bandPass: designFunction = &CascadedIIRFilter::bandPass; break;
        case (int) FilterType::bandStop: designFunction = &CascadedIIRFilter::bandStop; break;
        default:
            newType = (int) FilterType::lowPass;
            designFunction = &CascadedIIRFilter::lowPass;
            break;
    }

    type = newType;
    forgetLastDesign();
}

void CascadedIIRFilter::design (double frequency, double q)
{
    if (lastDesignValid && frequency == lastFrequency && q == lastQ)
        return;

    if (isBandType() && lastDesignValid)
    {
        startBandPath (frequency, q);
    }
    else
    {
        path.active = false;
        (this->*designFunction) (frequency, q);
    }

    lastFrequency = frequency;
    lastQ = q;
    lastDesignValid = true;
}

void CascadedIIRFilter::forgetLastDesign() noexcept
{
    lastDesignValid = false;
    path.active = false;
}

bool CascadedIIRFilter::isBandType() const noexcept
{
    return type == (int) FilterType::bandPass || type == (int) FilterType::bandStop;
}

double CascadedIIRFilter::BandPath::frequencyOf (double position) const noexcept
{
    return from * std::pow (to / from, position);
}

double CascadedIIRFilter::currentCentre() const noexcept
{
    if (! path.active)
        return limitDesignFrequency (lastFrequency, sampleRate);

    // The sections glide from point k's position towards point k + 1's.
    const auto k = path.nextPoint - 1;
    const auto start = path.startOf (k);
    const auto end = path.startOf (k + 1);
    const auto fraction = end > start ? std::clamp ((double) (path.elapsed - start) / (double) (end - start), 0.0, 1.0) : 1.0;
    return path.frequencyOf (((double) k + fraction) / (double) path.points);
}

void CascadedIIRFilter::startBandPath (double frequency, double q) noexcept
{
    // Three quarters of an octave per point keeps each glide short; a jump across the whole
    // range takes the most points, small moves (slow modulation) one design as before. Finer
    // points measured no better, and each costs a design.
    constexpr double octavesPerPoint = 0.75;
    constexpr int maxPoints = 16;

    const auto from = currentCentre();
    const auto to = limitDesignFrequency (frequency, sampleRate);
    const auto length = rampLengthForSampleRate (sampleRate);

    if (length < 2 || ! (std::isfinite (from) && from > 0.0 && std::isfinite (to) && to > 0.0))
    {
        path.active = false;
        (this->*designFunction) (frequency, q);
        return;
    }

    const auto octaves = std::abs (std::log2 (to / from));
    const auto points = (int) std::clamp (std::ceil (octaves / octavesPerPoint), 1.0, (double) std::min (maxPoints, length));

    path.from = from;
    path.to = to;
    path.q = q;
    path.length = length;
    path.points = points;
    path.nextPoint = 0;
    path.elapsed = 0;
    path.active = true;
    designNextPoint();
}

void CascadedIIRFilter::designNextPoint() noexcept
{
    const auto k = path.nextPoint;
    const auto centre = k + 1 == path.points ? path.to : path.frequencyOf ((double) (k + 1) / (double) path.points);
    bandDesign (centre, path.q, type == (int) FilterType::bandStop, path.startOf (k + 1) - path.startOf (k));
    ++path.nextPoint;
}

int CascadedIIRFilter::samplesToNextDesignPoint() const noexcept
{
    if (! path.active || path.nextPoint >= path.points)
        return std::numeric_limits<int>::max();

    return std::max (path.startOf (path.nextPoint) - path.elapsed, 1);
}

void CascadedIIRFilter::advance (int numSamples) noexcept
{
    if (! path.active || numSamples <= 0)
        return;

    path.elapsed = (int) std::min ((long long) path.elapsed + numSamples, (long long) path.length);

    while (path.nextPoint < path.points && path.elapsed >= path.startOf (path.nextPoint))
        designNextPoint();

    if (path.elapsed >= path.length)
        path.active = false;
}

bool CascadedIIRFilter::commitDesign (int glideSteps) noexcept
{
    // Every section is checked before any is changed, so a design either lands whole or not
    // at all. Designs are per chunk and the cascades short: computing twice is cheap.
    StateVariableCoefficients coefficients;

    for (const auto& biquad : pending)
        if (! allFinite (biquad) || ! coefficients.computeFrom (biquad))
            return false;

    for (size_t i = 0; i < stages.size(); ++i)
    {
        coefficients.computeFrom (pending[i]);
        if (glideSteps < 0)
            stages[i].applyCoefficients (pending[i], coefficients);
        else
            stages[i].applyCoefficients (pending[i], coefficients, glideSteps);
    }

    return true;
}

void CascadedIIRFilter::bandPass (double frequency, double q)
{
    // A design asked for directly replaces whatever a path would still have designed.
    path.active = false;
    bandDesign (frequency, q, false);
}

void CascadedIIRFilter::bandStop (double frequency, double q)
{
    path.active = false;
    bandDesign (frequency, q, true);
}

CascadedIIRFilter::BandEdges CascadedIIRFilter::bandEdges (double frequency, double q, double sampleRate) noexcept
{
    frequency = limitDesignFrequency (frequency, sampleRate);

    const auto bandwidth = 1000.0 * q;

    auto lower = frequency - bandwidth;
    if (lower > 19000.0)
        lower = 19000.0;
    lower = std::max (lower, 20.0);

    auto upper = frequency + bandwidth;
    if (upper > 20000.0)
        upper = 20000.0;
    else
        upper = std::max (upper, bandwidth + 20.0);

    // The edges obey the same limit as the centre: an edge past fs/2 turns the band inside out.
    return { frequency, limitDesignFrequency (lower, sampleRate), limitDesignFrequency (upper, sampleRate) };
}

namespace
{
// a / b written out: the library's complex division guards against overflow and infinities
// that the band designs never meet, at several times the cost.
std::complex<double> quotient (std::complex<double> a, std::complex<double> b) noexcept
{
    const auto d = b.real() * b.real() + b.imag() * b.imag();
    return { (a.real() * b.real() + a.imag() * b.imag()) / d, (a.imag() * b.real() - a.real() * b.imag()) / d };
}
} // namespace

void CascadedIIRFilter::bandDesign (double frequency, double q, bool stop, int glideSteps)
{
    using Complex = std::complex<double>;

    const auto n = stages.size();
    const auto edges = bandEdges (frequency, q, sampleRate);
    frequency = edges.centre;

    const auto kLower = std::tan (pi * edges.lower / sampleRate);
    const auto kUpper = std::tan (pi * edges.upper / sampleRate);
    const auto kCentre = std::tan (pi * frequency / sampleRate);
    const auto ratio = (kUpper - kLower) / (2.0 * kCentre);

    poles.clear();

    for (size_t k = 1; k <= n; ++k)
    {
        const auto p = getPole ((int) k, q);
        const auto w = stop ? quotient (Complex (ratio, 0.0), p) : p * ratio;
        const auto root = std::sqrt (Complex (1.0 - (w.real() * w.real() - w.imag() * w.imag()), 0.0 - 2.0 * w.real() * w.imag()));
        const Complex sPlus (kCentre * (w.real() - root.imag()), kCentre * (w.imag() + root.real()));
        const Complex sMinus (kCentre * (w.real() + root.imag()), kCentre * (w.imag() - root.real()));
        poles.push_back (quotient (1.0 + sPlus, 1.0 - sPlus));
        poles.push_back (quotient (1.0 + sMinus, 1.0 - sMinus));
    }

    const auto w0 = 2.0 * pi * frequency / sampleRate;
    const auto cw = std::cos (w0);
    const auto sw = std::sin (w0);
    const auto c2w = std::cos (2.0 * w0);
    const auto s2w = std::sin (2.0 * w0);
    // |1 - e^(-2 i w0)|^2
    const auto numeratorAtCentre = (1.0 - c2w) * (1.0 - c2w) + s2w * s2w;

    for (size_t j = 0; j < n; ++j)
    {
        const auto z = poles[j];
        const auto zPair = poles[2 * n - 1 - j];

        Biquad b;
        b.a0 = 1.0;
        b.a1 = -(z.real() + zPair.real());
        b.a2 = z.real() * zPair.real() - z.imag() * zPair.imag();

        if (stop)
        {
            const auto gain = (1.0 + b.a1 + b.a2) / (2.0 - 2.0 * cw);
            b.b0 = gain;
            b.b1 = -2.0 * cw * gain;
            b.b2 = gain;
        }
        else
        {
            // 1 / |H(w0)| for b = (1, 0, -1): every section has gain 1 at the centre.
            const auto re = 1.0 + b.a1 * cw + b.a2 * c2w;
            const auto im = -(b.a1 * sw + b.a2 * s2w);
            const auto scale = std::sqrt ((re * re + im * im) / numeratorAtCentre);
            b.b0 = scale;
            b.b1 = 0.0;
            b.b2 = -scale;
        }

        // Band stop runs its fastest section first: the slow one, tuned far below the centre,
        // then works on a signal whose changes the fast one no longer multiplies.
        pending[stop ? n - 1 - j : j] = b;
    }

    if (! stop)
        letTheFastestSectionCarryTheGain();

    commitBandDesign (glideSteps);
}

void CascadedIIRFilter::letTheFastestSectionCarryTheGain() noexcept
{
    // Each band-pass section has gain 1 at the centre, but far from it the sections' own peaks
    // are large (about 50 for a 20 Hz centre), and the slow section, tuned below 1 Hz, then holds
    // a large signal that its modulated states release for a second and more. With the slowest
    // sections at unit peak and the fastest one carrying the rest, whatever a glide leaves in
    // them is small or dies within milliseconds. The product of the gains stays the same, and
    // so does the response of the whole cascade.
    const auto n = pending.size();
    if (n < 2)
        return;

    // For a stable section with b = (k, 0, -k): peak |bandPassMix| / 2r = |b0 - b2| / (1 - a2),
    // and g^2 = (1 + a1 + a2) / (1 - a1 + a2) orders the sections by speed.
    size_t fastest = 0;
    auto fastestSpeed = -1.0;

    for (size_t j = 0; j < n; ++j)
    {
        const auto& b = pending[j];
        const auto speed = (1.0 + b.a1 + b.a2) / (1.0 - b.a1 + b.a2);
        if (! (std::isfinite (speed) && speed > 0.0 && 1.0 - b.a2 > 0.0))
            return;
        if (speed > fastestSpeed)
        {
            fastest = j;
            fastestSpeed = speed;
        }
    }

    auto carried = 1.0;

    for (size_t j = 0; j < n; ++j)
    {
        if (j == fastest)
            continue;

        auto& b = pending[j];
        const auto peak = std::abs (b.b0 - b.b2) / (1.0 - b.a2);
        if (! (std::isfinite (peak) && peak > 0.0))
            continue;

        b.b0 /= peak;
        b.b1 /= peak;
        b.b2 /= peak;
        carried *= peak;
    }

    pending[fastest].b0 *= carried;
    pending[fastest].b1 *= carried;
    pending[fastest].b2 *= carried;
}

bool CascadedIIRFilter::commitBandDesign (int glideSteps) noexcept
{
    // The band sections are stable by construction (1 + a1 + a2 > 0 and 1 - a1 + a2 > 0), where
    // the section coefficients have a real closed form equal to the general complex one.
    constexpr int maxDirect = 8;
    StateVariableCoefficients coefficients[maxDirect];

    if (pending.size() > (size_t) maxDirect)
        return commitDesign (glideSteps);

    for (size_t i = 0; i < pending.size(); ++i)
    {
        const auto& b = pending[i];
        const auto plus = 1.0 + b.a1 + b.a2;
        const auto minus = 1.0 - b.a1 + b.a2;

        if (! (allFinite (b) && plus > 0.0 && minus > 0.0))
            return commitDesign (glideSteps);

        const auto root = std::sqrt (plus * minus);
        auto& c = coefficients[i];
        c.g = std::sqrt (plus / minus);
        c.r = (1.0 - b.a2) / root;
        c.highPassMix = (b.b0 - b.b1 + b.b2) / minus;
        c.bandPassMix = 2.0 * (b.b0 - b.b2) / root;
        c.lowPassMix = (b.b0 + b.b1 + b.b2) / plus;

        if (! (std::isfinite (c.g) && std::isfinite (c.r) && std::isfinite (c.highPassMix) && std::isfinite (c.bandPassMix)
               && std::isfinite (c.lowPassMix)))
            return false;
    }

    for (size_t i = 0; i < pending.size(); ++i)
    {
        if (glideSteps < 0)
            stages[i].applyCoefficients (pending[i], coefficients[i]);
        else
            stages[i].applyCoefficients (pending[i], coefficients[i], glideSteps);
    }

    return true;
}

float processCascade (std::vector<FilterStage>& stages, float x) noexcept
{
    if (stages.empty())
        return x;

    auto signal = (double) x;

    for (auto& stage : stages)
    {
        stage.input = signal;
        stage.processSample();
        signal = stage.output;
    }

    return (float) signal;
}

namespace
{
// Voices side by side in lanes. On x86-64 Linux a second copy of the lane loops is built for
// AVX2 and chosen when the library loads: the same operations (no fused multiply-add), on
// four lanes at a time instead of two.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) && ! defined(EXL_NO_CPU_CLONES)
    #define EXL_LANE_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
    #define EXL_LANE_CLONES
#endif

#if defined(__GNUC__)
    #define EXL_INLINE_BODY inline __attribute__ ((always_inline))
#else
    #define EXL_INLINE_BODY inline
#endif

// A lane loop kept as a loop, so that the vectoriser turns it into whole vectors instead of
// the compiler first unrolling it into scalar code (and branches for the selects).
#if defined(__GNUC__) && ! defined(__clang__)
    #define EXL_LANE_LOOP _Pragma ("GCC unroll 1") _Pragma ("GCC ivdep")
#else
    #define EXL_LANE_LOOP
#endif

constexpr int maxLanes = 16;
constexpr int maxLockstepSections = 4;
constexpr int numCoefficients = 5;
using LaneFrame = double[maxLanes];

enum
{
    gIndex,
    rIndex,
    highPassIndex,
    bandPassIndex,
    lowPassIndex
};

// One section's five glides on every lane, as CoefficientRamp keeps them, and how many more
// steps add to `current` in the present run before the value lands on the target.
struct LaneGlides
{
    alignas (32) double current[numCoefficients][maxLanes];
    alignas (32) double step[numCoefficients][maxLanes];
    alignas (32) double target[numCoefficients][maxLanes];
    alignas (32) double accumulating[numCoefficients][maxLanes];
};

// One section's coefficients once its glides have ended, with the terms of
// FilterStage::processSample that depend on them alone computed once.
struct SettledLanes
{
    alignas (32) double g[maxLanes];
    alignas (32) double twoG[maxLanes];
    alignas (32) double feedback[maxLanes];
    alignas (32) double denominator[maxLanes];
    alignas (32) double highPassMix[maxLanes];
    alignas (32) double bandPassMix[maxLanes];
    alignas (32) double lowPassMix[maxLanes];
};

struct LaneStates
{
    alignas (32) double s1[maxLockstepSections][maxLanes];
    alignas (32) double s2[maxLockstepSections][maxLanes];
};

// FilterStage::processSample on L lanes, term for term. Unguarded, a non-finite value is left
// in place instead of clearing the section; see LockstepCascades for why that can be undone.
template <int L, bool guarded>
EXL_INLINE_BODY void runSectionLanes (double* __restrict frame, double* __restrict state1, double* __restrict state2,
                                      const double* __restrict g, const double* __restrict twoG, const double* __restrict feedback,
                                      const double* __restrict denominator, const double* __restrict hpMix,
                                      const double* __restrict bpMix, const double* __restrict lpMix) noexcept
{
    EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
    {
        const auto hp = (frame[v] - feedback[v] * state1[v] - state2[v]) / denominator[v];
        const auto bp = g[v] * hp + state1[v];
        const auto lp = g[v] * bp + state2[v];
        const auto next1 = state1[v] + twoG[v] * hp;
        const auto next2 = state2[v] + twoG[v] * bp;
        const auto out = hpMix[v] * hp + bpMix[v] * bp + lpMix[v] * lp;

        if constexpr (guarded)
        {
            // x - x is 0 for every finite x and NaN otherwise: one sum tests all three at once.
            const auto probe = (out - out) + (next1 - next1) + (next2 - next2);
            const auto finite = probe == 0.0;
            state1[v] = finite ? next1 : 0.0;
            state2[v] = finite ? next2 : 0.0;
            frame[v] = finite ? out : 0.0;
        }
        else
        {
            state1[v] = next1;
            state2[v] = next2;
            frame[v] = out;
        }
    }
}

// Whether every section's states and the samples from..to of the last section's output are
// finite on all L lanes.
template <int L>
EXL_INLINE_BODY bool lanesFinite (const LaneFrame* x, int from, int to, const LaneStates& states, int numSections) noexcept
{
    alignas (32) double probe[(size_t) L] = {};

    for (int k = 0; k < numSections; ++k)
    {
        EXL_LANE_LOOP
        for (int v = 0; v < L; ++v)
            probe[v] += (states.s1[k][v] - states.s1[k][v]) + (states.s2[k][v] - states.s2[k][v]);
    }

    for (int i = from; i < to; ++i)
    {
        EXL_LANE_LOOP
        for (int v = 0; v < L; ++v)
            probe[v] += x[i][v] - x[i][v];
    }

    auto finite = true;
    for (int v = 0; v < L; ++v)
        finite = finite && probe[v] == 0.0;
    return finite;
}

// Samples from..to of a run that began at runStart, every section in turn on each sample, with
// the glides stepped in the same loop: CoefficientRamp::getNextValue per lane (the value keeps
// adding its step, the same additions in the same order, and is used while the lane is
// accumulating, then the target). With `shared` every section runs on the first one's glides.
// With `record`, each section's input and output of the last sample are kept.
template <int L, bool record, bool guarded>
EXL_INLINE_BODY void glideLanesBody (LaneFrame* x, int runStart, int from, int to, int numSections, bool shared,
                                     LaneGlides* glides, LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    for (int i = from; i < to; ++i)
    {
        const auto position = (double) (i - runStart);
        double* __restrict frame = x[i];
        constexpr auto lanes = (size_t) L;
        alignas (32) double g[lanes], twoG[lanes], feedback[lanes], denominator[lanes], hpMix[lanes], bpMix[lanes], lpMix[lanes];

        for (int k = 0; k < numSections; ++k)
        {
            if (k == 0 || ! shared)
            {
                auto& glide = glides[k];
                alignas (32) double r[lanes];
                double* const values[numCoefficients] = { g, r, hpMix, bpMix, lpMix };

                for (int c = 0; c < numCoefficients; ++c)
                {
                    double* __restrict current = glide.current[c];
                    const double* __restrict step = glide.step[c];
                    const double* __restrict target = glide.target[c];
                    const double* __restrict accumulating = glide.accumulating[c];
                    double* __restrict value = values[c];

                    EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
                    {
                        const auto next = current[v] + step[v];
                        current[v] = next;
                        value[v] = position < accumulating[v] ? next : target[v];
                    }
                }

                EXL_LANE_LOOP
    for (int v = 0; v < L; ++v)
                {
                    const auto gv = g[v];
                    const auto rv = r[v];
                    twoG[v] = 2.0 * gv;
                    feedback[v] = 2.0 * rv + gv;
                    denominator[v] = 1.0 + 2.0 * rv * gv + gv * gv;
                }
            }

            if (record)
                std::copy_n (frame, L, inputs[k]);

            runSectionLanes<L, guarded> (frame, states.s1[k], states.s2[k], g, twoG, feedback, denominator, hpMix, bpMix, lpMix);

            if (record)
                std::copy_n (frame, L, outputs[k]);
        }
    }
}

template <int L, bool guarded>
EXL_INLINE_BODY void glideLanes (LaneFrame* x, int start, int end, int numSections, bool shared, LaneGlides* glides,
                                 LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    if (inputs == nullptr)
    {
        glideLanesBody<L, false, guarded> (x, start, start, end, numSections, shared, glides, states, inputs, outputs);
        return;
    }

    glideLanesBody<L, false, guarded> (x, start, start, end - 1, numSections, shared, glides, states, inputs, outputs);
    glideLanesBody<L, true, guarded> (x, start, end - 1, end, numSections, shared, glides, states, inputs, outputs);
}

// One section over samples start..end with settled coefficients.
template <int L, bool guarded>
EXL_INLINE_BODY void settleLanes (LaneFrame* x, int start, int end, double* state1, double* state2, const SettledLanes& c) noexcept
{
    for (int i = start; i < end; ++i)
        runSectionLanes<L, guarded> (x[i], state1, state2, c.g, c.twoG, c.feedback, c.denominator, c.highPassMix, c.bandPassMix,
                                     c.lowPassMix);
}

// Every section over samples start..end with settled coefficients, unguarded. With `inputs`,
// each section's input and output of the last sample are kept.
template <int L>
EXL_INLINE_BODY void settleAllLanes (LaneFrame* x, int start, int end, int numSections, LaneStates& states,
                                     const SettledLanes* settled, LaneFrame* inputs, LaneFrame* outputs) noexcept
{
    for (int k = 0; k < numSections; ++k)
    {
        if (inputs != nullptr)
            std::copy_n (x[end - 1], L, inputs[k]);

        settleLanes<L, false> (x, start, end, states.s1[k], states.s2[k], settled[k]);

        if (inputs != nullptr)
            std::copy_n (x[end - 1], L, outputs[k]);
    }
}

using GlideKernel = void (*) (LaneFrame*, int, int, int, bool, LaneGlides*, LaneStates&, LaneFrame*, LaneFrame*) noexcept;
using SettledKernel = void (*) (LaneFrame*, int, int, double*, double*, const SettledLanes&) noexcept;
// The unguarded runs answer whether everything they left behind is finite.
using UncheckedGlideKernel = bool (*) (LaneFrame*, int, int, int, bool, LaneGlides*, LaneStates&, LaneFrame*, LaneFrame*) noexcept;
using UncheckedSettledKernel = bool (*) (LaneFrame*, int, int, int, LaneStates&, const SettledLanes*, LaneFrame*, LaneFrame*) noexcept;

// The lane count is known at compile time in every copy, so the lane loops are whole vectors
// without remainder handling.
#define EXL_LANE_KERNELS(L)                                                                                                    \
    EXL_LANE_CLONES void glideLanes##L (LaneFrame* x, int start, int end, int numSections, bool shared, LaneGlides* glides, \
                                        LaneStates& states, LaneFrame* inputs, LaneFrame* outputs) noexcept                  \
    {                                                                                                                          \
        glideLanes<L, true> (x, start, end, numSections, shared, glides, states, inputs, outputs);                             \
    }                                                                                                                          \
    EXL_LANE_CLONES void settleLanes##L (LaneFrame* x, int start, int end, double* state1, double* state2,                     \
                                         const SettledLanes& c) noexcept                                                       \
    {                                                                                                                          \
        settleLanes<L, true> (x, start, end, state1, state2, c);                                                               \
    }                                                                                                                          \
    EXL_LANE_CLONES bool uncheckedGlideLanes##L (LaneFrame* x, int start, int end, int numSections, bool shared,              \
                                                 LaneGlides* glides, LaneStates& states, LaneFrame* inputs,                   \
                                                 LaneFrame* outputs) noexcept                                                 \
    {                                                                                                                          \
        glideLanes<L, false> (x, start, end, numSections, shared, glides, states, inputs, outputs);                            \
        return lanesFinite<L> (x, start, end, states, numSections);                                                           \
    }                                                                                                                          \
    EXL_LANE_CLONES bool uncheckedSettleLanes##L (LaneFrame* x, int start, int end, int numSections, LaneStates& states,      \
                                                  const SettledLanes* settled, LaneFrame* inputs, LaneFrame* outputs) noexcept \
    {                                                                                                                          \
        settleAllLanes<L> (x, start, end, numSections, states, settled, inputs, outputs);                                     \
        return lanesFinite<L> (x, start, end, states, numSections);                                                           \
    }

EXL_LANE_KERNELS (2)
EXL_LANE_KERNELS (4)
EXL_LANE_KERNELS (8)
EXL_LANE_KERNELS (12)
EXL_LANE_KERNELS (16)
#undef EXL_LANE_KERNELS

struct LaneKernels
{
    int lanes;
    GlideKernel glide;
    SettledKernel settle;
    UncheckedGlideKernel uncheckedGlide;
    UncheckedSettledKernel uncheckedSettle;
};

// Voices rounded up to a lane count with kernels of its own; lanes beyond the voices run on
// silence with zero coefficients and are never read.
LaneKernels kernelsFor (int numVoices) noexcept
{
#define EXL_LANE_KERNELS_OF(L) { L, glideLanes##L, settleLanes##L, uncheckedGlideLanes##L, uncheckedSettleLanes##L }
    if (numVoices <= 2)
        return EXL_LANE_KERNELS_OF (2);
    if (numVoices <= 4)
        return EXL_LANE_KERNELS_OF (4);
    if (numVoices <= 8)
        return EXL_LANE_KERNELS_OF (8);
    if (numVoices <= 12)
        return EXL_LANE_KERNELS_OF (12);
    return EXL_LANE_KERNELS_OF (16);
#undef EXL_LANE_KERNELS_OF
}

CoefficientRamp& rampOf (FilterStage& stage, int c) noexcept
{
    CoefficientRamp* ramps[] = { &stage.g, &stage.r, &stage.highPassMix, &stage.bandPassMix, &stage.lowPassMix };
    return *ramps[c];
}

bool sameBits (double a, double b) noexcept
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

bool sameGlide (const CoefficientRamp& a, const CoefficientRamp& b) noexcept
{
    return sameBits (a.getCurrentValue(), b.getCurrentValue()) && sameBits (a.getTargetValue(), b.getTargetValue())
        && sameBits (a.getStep(), b.getStep()) && a.getCountdown() == b.getCountdown();
}

// The sections of up to 16 voices over a tile of samples held voice-interleaved: while the
// coefficients glide, each sample runs through every section in turn with the glides stepped
// in the same loop; once they have settled, each section runs over the rest of the tile.
class LockstepCascades
{
public:
    static constexpr int maxSections = maxLockstepSections;
    static constexpr int tileLength = 32;

    LockstepCascades (std::vector<FilterStage>* const* cascadesIn, int numVoicesIn, int numSectionsIn) noexcept
        : cascades (cascadesIn), numVoices (numVoicesIn), numSections (numSectionsIn), kernels (kernelsFor (numVoicesIn))
    {
        // The stages of one voice often hold identical glides (an allpass copies its first stage
        // into every new one and loads them all alike): then one set of glides serves them all,
        // which gives the same values as stepping each.
        shared = true;
        for (int k = 1; k < numSections && shared; ++k)
            for (int v = 0; v < numVoices && shared; ++v)
                for (int c = 0; c < numCoefficients && shared; ++c)
                    shared = sameGlide (rampOf (stage (v, k), c), rampOf (stage (v, 0), c));

        const auto lanes = kernels.lanes;

        for (int k = 0; k < numSections; ++k)
        {
            auto& glide = glides[k];
            auto& settled = settledLanes[k];

            // Only the lanes the kernels read; the voices' lanes are filled below.
            for (int v = numVoices; v < lanes; ++v)
            {
                for (int c = 0; c < numCoefficients; ++c)
                {
                    glide.current[c][v] = glide.step[c][v] = glide.target[c][v] = glide.accumulating[c][v] = 0.0;
                    countdowns[k][c][v] = 0;
                }

                states.s1[k][v] = states.s2[k][v] = 0.0;
            }

            for (int v = 0; v < numVoices; ++v)
            {
                auto& s = stage (v, k);

                for (int c = 0; c < numCoefficients; ++c)
                {
                    const auto& ramp = rampOf (s, c);
                    glide.current[c][v] = ramp.getCurrentValue();
                    glide.step[c][v] = ramp.getStep();
                    glide.target[c][v] = ramp.getTargetValue();
                    countdowns[k][c][v] = ramp.getCountdown();
                    glideSamples = std::max (glideSamples, countdowns[k][c][v]);
                }

                states.s1[k][v] = s.s1;
                states.s2[k][v] = s.s2;
            }

            for (int v = 0; v < lanes; ++v)
            {
                const auto gv = glide.target[gIndex][v];
                const auto rv = glide.target[rIndex][v];
                settled.g[v] = gv;
                settled.twoG[v] = 2.0 * gv;
                settled.feedback[v] = 2.0 * rv + gv;
                settled.denominator[v] = 1.0 + 2.0 * rv * gv + gv * gv;
                settled.highPassMix[v] = glide.target[highPassIndex][v];
                settled.bandPassMix[v] = glide.target[bandPassIndex][v];
                settled.lowPassMix[v] = glide.target[lowPassIndex][v];
            }
        }

        // Lanes of unused voices run on silence.
        for (auto& frame : x)
            for (int v = numVoices; v < lanes; ++v)
                frame[v] = 0.0;
    }

    void process (float* const* samples, int numSamples) noexcept
    {
        for (auto t0 = 0; t0 < numSamples; t0 += tileLength)
        {
            const auto n = std::min (tileLength, numSamples - t0);
            const auto lastTile = t0 + n >= numSamples;

            loadTile (samples, t0, 0, n);

            // Glides end within this tile or later: every section steps them sample by sample
            // up to the last one's end (a section that has settled meanwhile uses its targets,
            // the same values), then the settled sections run on.
            const auto gliding = std::min (glideSamples, n);

            // Each run goes first without the per-sample guard against non-finite values. The
            // guard clears a section whose output or states stop being finite; without it such a
            // value stays: a state, once not finite, remains so (it only ever has terms added),
            // and an output that is not finite makes the next section's states so, or is the
            // last section's output. So when every state and the last output are finite at the
            // end, the guard never acted and the results are the guarded run's; otherwise the
            // run is repeated with the guard from where it started.
            if (gliding > 0)
            {
                startRun (gliding);
                const auto recordLast = lastTile && gliding == n;
                auto* const recordedInputs = recordLast ? inputs : nullptr;
                auto* const recordedOutputs = recordLast ? outputs : nullptr;
                const auto numGlides = shared ? 1 : numSections;

                saveStates();
                for (int k = 0; k < numGlides; ++k)
                    for (int c = 0; c < numCoefficients; ++c)
                        std::copy_n (glides[k].current[c], kernels.lanes, savedCurrents[k][c]);

                if (! kernels.uncheckedGlide (x, 0, gliding, numSections, shared, glides, states, recordedInputs, recordedOutputs))
                {
                    restoreStates();
                    for (int k = 0; k < numGlides; ++k)
                        for (int c = 0; c < numCoefficients; ++c)
                            std::copy_n (savedCurrents[k][c], kernels.lanes, glides[k].current[c]);
                    loadTile (samples, t0, 0, gliding);
                    kernels.glide (x, 0, gliding, numSections, shared, glides, states, recordedInputs, recordedOutputs);
                }

                glideSamples -= gliding;

                if (recordLast)
                    keepLastSample();
            }

            if (gliding < n)
            {
                auto* const recordedInputs = lastTile ? inputs : nullptr;
                auto* const recordedOutputs = lastTile ? outputs : nullptr;

                saveStates();

                if (! kernels.uncheckedSettle (x, gliding, n, numSections, states, settledLanes, recordedInputs, recordedOutputs))
                {
                    restoreStates();
                    loadTile (samples, t0, gliding, n);

                    for (int k = 0; k < numSections; ++k)
                    {
                        if (lastTile)
                            std::copy_n (x[n - 1], numVoices, inputs[k]);

                        kernels.settle (x, gliding, n, states.s1[k], states.s2[k], settledLanes[k]);

                        if (lastTile)
                            std::copy_n (x[n - 1], numVoices, outputs[k]);
                    }
                }

                if (lastTile)
                    keepLastSample();
            }

            storeTile (samples, t0, n);
        }

        for (int k = 0; k < numSections; ++k)
        {
            // Shared glides were stepped once, on the first section.
            const auto& glide = glides[shared ? 0 : k];

            for (int v = 0; v < numVoices; ++v)
            {
                auto& s = stage (v, k);
                s.s1 = states.s1[k][v];
                s.s2 = states.s2[k][v];

                for (int c = 0; c < numCoefficients; ++c)
                {
                    auto& ramp = rampOf (s, c);
                    if (ramp.getCountdown() <= 0)
                        continue;

                    const auto left = countdowns[shared ? 0 : k][c][v];
                    ramp.setGlideState (left > 0 ? glide.current[c][v] : glide.target[c][v], left);
                }
            }
        }
    }

private:
    FilterStage& stage (int v, int k) const noexcept { return (*cascades[v])[(size_t) k]; }

    // Samples from..to of the tile into the lanes. Four voices by four samples at a time are
    // transposed in registers: element by element, the voices' rows and the lanes' columns
    // cost a load, a conversion and a store per sample. The conversions are the same either way.
    void loadTile (float* const* samples, int t0, int from, int to) noexcept
    {
        int v = 0;
#if defined(__SSE2__)
        for (; v + 4 <= numVoices; v += 4)
        {
            int i = from;
            for (; i + 4 <= to; i += 4)
            {
                auto r0 = _mm_loadu_ps (samples[v] + t0 + i);
                auto r1 = _mm_loadu_ps (samples[v + 1] + t0 + i);
                auto r2 = _mm_loadu_ps (samples[v + 2] + t0 + i);
                auto r3 = _mm_loadu_ps (samples[v + 3] + t0 + i);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);

                const __m128 rows[] = { r0, r1, r2, r3 };
                for (int k = 0; k < 4; ++k)
                {
                    _mm_store_pd (x[i + k] + v, _mm_cvtps_pd (rows[k]));
                    _mm_store_pd (x[i + k] + v + 2, _mm_cvtps_pd (_mm_movehl_ps (rows[k], rows[k])));
                }
            }

            for (; i < to; ++i)
                for (int w = v; w < v + 4; ++w)
                    x[i][w] = (double) samples[w][t0 + i];
        }
#endif
        for (; v < numVoices; ++v)
            for (int i = from; i < to; ++i)
                x[i][v] = (double) samples[v][t0 + i];
    }

    // The tile's n samples back to the voices, rounded to float.
    void storeTile (float* const* samples, int t0, int n) noexcept
    {
        int v = 0;
#if defined(__SSE2__)
        for (; v + 4 <= numVoices; v += 4)
        {
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                __m128 rows[4];
                for (int k = 0; k < 4; ++k)
                    rows[k] = _mm_movelh_ps (_mm_cvtpd_ps (_mm_load_pd (x[i + k] + v)), _mm_cvtpd_ps (_mm_load_pd (x[i + k] + v + 2)));

                _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
                for (int k = 0; k < 4; ++k)
                    _mm_storeu_ps (samples[v + k] + t0 + i, rows[k]);
            }

            for (; i < n; ++i)
                for (int w = v; w < v + 4; ++w)
                    samples[w][t0 + i] = (float) x[i][w];
        }
#endif
        for (; v < numVoices; ++v)
            for (int i = 0; i < n; ++i)
                samples[v][t0 + i] = (float) x[i][v];
    }

    void saveStates() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            std::copy_n (states.s1[k], kernels.lanes, savedStates.s1[k]);
            std::copy_n (states.s2[k], kernels.lanes, savedStates.s2[k]);
        }
    }

    void restoreStates() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            std::copy_n (savedStates.s1[k], kernels.lanes, states.s1[k]);
            std::copy_n (savedStates.s2[k], kernels.lanes, states.s2[k]);
        }
    }

    // Each section's input and output of the block's last sample, as processSample leaves them.
    void keepLastSample() noexcept
    {
        for (int k = 0; k < numSections; ++k)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                stage (v, k).input = inputs[k][v];
                stage (v, k).output = outputs[k][v];
            }
        }
    }

    // getNextValue adds the step while more than one step is left, then lands on the target
    // and stays there.
    void startRun (int length) noexcept
    {
        for (int k = 0; k < (shared ? 1 : numSections); ++k)
        {
            for (int c = 0; c < numCoefficients; ++c)
            {
                for (int v = 0; v < kernels.lanes; ++v)
                {
                    auto& countdown = countdowns[k][c][v];
                    glides[k].accumulating[c][v] = countdown > 0 ? (double) std::min (countdown - 1, length) : 0.0;
                    countdown = std::max (countdown - length, 0);
                }
            }
        }
    }

    std::vector<FilterStage>* const* cascades;
    int numVoices;
    int numSections;
    LaneKernels kernels;
    bool shared = true;
    int glideSamples = 0;
    int countdowns[maxSections][numCoefficients][maxLanes];

    LaneGlides glides[maxSections];
    SettledLanes settledLanes[maxSections];
    LaneStates states;
    LaneStates savedStates;
    alignas (32) double savedCurrents[maxSections][numCoefficients][maxLanes];
    alignas (32) LaneFrame inputs[maxSections];
    alignas (32) LaneFrame outputs[maxSections];
    alignas (32) LaneFrame x[tileLength];
};
} // namespace

void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept
{
    if (numVoices <= 0 || numSamples <= 0)
        return;

    const auto numSections = cascades[0]->size();
    auto lockstep = numVoices <= maxLanes && numSections <= (size_t) LockstepCascades::maxSections;

    for (int v = 1; v < numVoices && lockstep; ++v)
        lockstep = cascades[v]->size() == numSections;

    if (! lockstep)
    {
        for (int v = 0; v < numVoices; ++v)
            for (int i = 0; i < numSamples; ++i)
                samples[v][i] = processCascade (*cascades[v], samples[v][i]);
        return;
    }

    // A cascade without sections passes the samples through.
    if (numSections == 0)
        return;

    LockstepCascades lockstepCascades (cascades, numVoices, (int) numSections);
    lockstepCascades.process (samples, numSamples);
}

float CascadedIIRFilter::process (float x) noexcept
{
    const auto y = processCascade (stages, x);
    advance (1);
    return y;
}

void CascadedIIRFilter::process (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = process (samples[i]);
}

//==============================================================================
std::complex<double> ButterFilter::getPole (int k, double) const
{
    const auto n = (double) stages.size();
    const auto phi = (2.0 * k + n - 1.0) * pi / (2.0 * n);
    return { std::cos (phi), std::sin (phi) };
}

std::pair<std::complex<double>, std::complex<double>> ButterFilter::getPolePair (int k) const
{
    const auto m = 2.0 * (double) stages.size();
    const auto theta1 = (2.0 * k + m - 1.0) * pi / (2.0 * m);
    const auto theta2 = (2.0 * (m - k + 1.0) + m - 1.0) * pi / (2.0 * m);
    return { { std::cos (theta1), std::sin (theta1) }, { std::cos (theta2), std::sin (theta2) } };
}

void ButterFilter::lowPass (double frequency, double q)
{
    lowOrHighPass (frequency, q, false);
}

void ButterFilter::highPass (double frequency, double q)
{
    lowOrHighPass (frequency, q, true);
}

void ButterFilter::lowOrHighPass (double frequency, double q, bool high)
{
    frequency = limitDesignFrequency (frequency, sampleRate);
    const auto k = std::tan (pi * frequency / sampleRate);
    const auto k2 = k * k;

    for (size_t i = 0; i < stages.size(); ++i)
    {
        const auto [pole1, pole2] = getPolePair (2 * (int) i + 1);
        const auto c = pole1.real() + pole2.real();
        const auto p = pole1.real() * pole2.real() - pole1.imag() * pole2.imag();

        // Kept as designed: the q term of section i is (q^2)^(1/(i+1)^(i+1)), which puts the
        // one-section design about 9 dB down at its nominal cutoff.
        const auto exponent = 1.0 / std::pow ((double) (i + 1), (double) (i + 1));
        const auto d = c * k / std::pow (q * q, exponent);

        Biquad b;
        if (high)
        {
            b.b0 = 1.0;
            b.b1 = -2.0;
            b.b2 = 1.0;
            b.a0 = p - d + k2;
            b.a1 = 2.0 * k2 - 2.0 * p;
            b.a2 = p + d + k2;
        }
        else
        {
            b.b0 = k2;
            b.b1 = 2.0 * k2;
            b.b2 = k2;
            b.a0 = 1.0 - d + p * k2;
            b.a1 = 2.0 * p * k2 - 2.0;
            b.a2 = 1.0 + d + p * k2;
        }

        normalise (b);
        pending[i] = b;
    }

    commitDesign();
}
} // namespace exl::dsp
