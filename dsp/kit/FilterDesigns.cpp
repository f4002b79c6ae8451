#include "dsp/kit/FilterDesigns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace exl::dsp
{
namespace
{
constexpr double pi = 3.141592653589793;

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

double limitDesignFrequency (double frequency, double sampleRate) noexcept
{
    const auto highest = maxDesignFrequencyRatio * sampleRate;

    if (! (frequency > 0.0))
        return 0.0;
    return frequency < highest ? frequency : highest;
}

//==============================================================================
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
