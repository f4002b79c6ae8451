#include "processor/OutputLimiter.h"

#include "dsp/kit/Adsr.h"
#include "dsp/kit/DelayLine.h"
#include "dsp/kit/LinearRamp.h"
#include "dsp/kit/SafeMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace qvl
{
namespace
{
// The float nearest 10^(9/20).
constexpr float ceilingLevel = 2.818383f;

constexpr float lowestDb = std::numeric_limits<float>::lowest();

// A squared sample of a huge but finite input would overflow to infinity and poison the
// running sum; no useful level is anywhere near this.
constexpr float largestWindowEntry = 1.0e30f;

// Bounds the size conversions at any sample rate a host could name.
constexpr float largestSampleRate = (float) (1 << 24);

float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

float toDb (float magnitude) noexcept
{
    return magnitude == 0.0f ? lowestDb : 20.0f * std::log10 (magnitude);
}

// Symmetric clamp whose NaN gives 0 rather than either bound.
float clampToCeiling (float x, float limit) noexcept
{
    return x == x ? std::clamp (x, -limit, limit) : 0.0f;
}
} // namespace

struct OutputLimiter::State
{
    float thresholdDb = 3.0f;
    float ratio = 1000.0f;
    exl::dsp::DelayLine delayLines[2];

    // Ring of mean-square entries, always full: `windowPosition` is the oldest entry, the
    // next to be replaced.
    std::vector<float> window;
    size_t windowPosition = 0;

    uint64_t decimationCounter = 0;
    float windowSum = 0.0f;
    float rms = 0.0f;
    exl::dsp::Adsr envelope;
    exl::dsp::LinearRamp gain;
    float peakMarginDb = 12.0f;
    float delayMs = 10.0f;
    int windowMs = 10;
    float gainRampMs = 1.0f;
    float delaySamples = 0.0f;
    uint32_t wholeDelay = 0;
    int latency = 0;
    // Reads still to come, in bypass, of samples written while limiting.
    int limitedReadsLeft = 0;

    State()
    {
        envelope.setAttackTime (0.001f);
        envelope.setDecayTime (0.0f);
        envelope.setSustainLevel (1.0f);
        envelope.setReleaseTime (100.0f);
    }

    void resizeWindow (size_t numEntries)
    {
        // Oldest first; shrinking drops the newest entries, growing adds silence as newest.
        std::vector<float> resized;
        resized.reserve (numEntries);

        for (size_t k = 0; k < window.size() && resized.size() < numEntries; ++k)
            resized.push_back (window[(windowPosition + k) % window.size()]);

        resized.resize (numEntries, 0.0f);

        window = std::move (resized);
        windowPosition = 0;
        windowSum = std::accumulate (window.begin(), window.end(), 0.0f);
    }

    void addWindowEntry (float entry) noexcept
    {
        windowSum -= window[windowPosition];
        window[windowPosition] = entry;
        windowSum += entry;

        if (++windowPosition == window.size())
        {
            windowPosition = 0;
            // Rounding of the running updates would otherwise drift without bound, even
            // below zero.
            windowSum = std::accumulate (window.begin(), window.end(), 0.0f);
        }

        rms = std::sqrt (clampSafe (windowSum, 0.0f, std::numeric_limits<float>::max()) / (float) window.size());
    }
};

OutputLimiter::OutputLimiter() : state (std::make_unique<State>())
{
}

OutputLimiter::~OutputLimiter() = default;

void OutputLimiter::prepare (double sampleRate)
{
    const auto fs = clampSafe ((float) sampleRate, 0.0f, largestSampleRate);
    auto& s = *state;

    const auto samplesPerMs = (int) (fs / 1000.0f);
    s.resizeWindow ((size_t) std::max (1, samplesPerMs * s.windowMs));

    // Whole samples: a fractional look-ahead would smooth the signal and leave a latency that
    // no host can compensate.
    s.wholeDelay = (uint32_t) std::max (1.0f, std::round (fs / 1000.0f * s.delayMs));
    s.delaySamples = (float) s.wholeDelay;

    for (auto& line : s.delayLines)
        line.setSize ((int) fs);

    // Read after the write, so one sample less; a one-sample ring gives back what was just written.
    s.latency = (int) std::min (s.wholeDelay, (uint32_t) s.delayLines[0].getSize() - 1u);
    s.latency = std::max (s.latency - 1, 0);
    // Whatever the lines hold leaves limited.
    s.limitedReadsLeft = s.latency;

    s.envelope.setSampleRate (sampleRate);
    s.gain.prepare (fs, s.gainRampMs);
    s.thresholdDb = 3.0f;
    ceiling = ceilingLevel;
}

void OutputLimiter::process (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    if (state->window.empty())
    {
        std::fill (left, left + numSamples, 0.0f);
        std::fill (right, right + numSamples, 0.0f);
        return;
    }

    processSamples<false> (left, right, numSamples);
    state->limitedReadsLeft = state->latency;
}

void OutputLimiter::processBypassed (float* left, float* right, int numSamples) noexcept
{
    if (left == nullptr || right == nullptr || numSamples <= 0 || state->window.empty())
        return;

    processSamples<true> (left, right, numSamples);
}

template <bool bypassed>
void OutputLimiter::processSamples (float* left, float* right, int numSamples) noexcept
{
    auto& s = *state;

    // The level only changes when a window entry is made: its dB value, and whether it is below
    // the threshold with no reduction to apply, are kept between entries.
    auto rmsDb = 0.0f;
    auto quietLevel = false;
    const auto measure = [&] {
        rmsDb = toDb (std::abs (s.rms));
        const auto over = rmsDb - s.thresholdDb;
        quietLevel = rmsDb < s.thresholdDb && ! (over - over / s.ratio > 0.0f);
    };
    measure();

    // With the envelope idle and the gain resting at unity, a quiet level leaves both as they
    // are and the samples pass unscaled: most of the time, the whole per-sample work of the
    // envelope and gain is skipped.
    const auto isResting = [&s] { return s.envelope.isIdle() && s.gain.getTarget() == 1.0f && s.gain.getCurrent() == 1.0f; };
    auto resting = isResting();

    // The lines are written a chunk at a time and read after: read i sees the ring as right
    // after write i as long as no later write of the chunk lands where it looks.
    constexpr int chunk = 256;
    const auto ringRoom = (int64_t) s.delayLines[0].getSize() + 1 - std::min<int64_t> (s.wholeDelay, s.delayLines[0].getSize() - 1);
    const auto chunkLength = (int) std::min<int64_t> (chunk, ringRoom);
    float inputs[2][chunk], delayed[2][chunk];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        auto* const chunkLeft = left + start;
        auto* const chunkRight = right + start;

        for (int i = 0; i < n; ++i)
        {
            inputs[0][i] = finiteOrZero (chunkLeft[i]);
            inputs[1][i] = finiteOrZero (chunkRight[i]);
        }

        for (int c = 0; c < 2; ++c)
        {
            s.delayLines[c].write (inputs[c], n);
            s.delayLines[c].readWholeAfterWrites (s.wholeDelay, delayed[c], n);
        }

        // The outputs go to arrays of the chunk's own, which nothing else can alias, so that the
        // state below stays in registers; the counter too.
        auto counter = s.decimationCounter;
        const auto addEntry = [&] (int i) {
            // The level is taken from the input, so the reduction never feeds back into it.
            const auto l = inputs[0][i];
            const auto r = inputs[1][i];
            s.addWindowEntry (clampSafe ((l * l + r * r) * 0.5f, 0.0f, largestWindowEntry));
            counter = 0;
            measure();
        };

        // While the envelope and gain rest and the level stays quiet every sample leaves as its
        // delayed self, clamped: only the window entries (every sixth sample) need a visit, up
        // to one that lifts the level, whose sample goes the whole way below.
        int quietEnd = 0;
        auto entryMade = false;

        if (! bypassed && resting && quietLevel)
        {
            quietEnd = n;
            auto entry = counter >= 5 ? 0 : (int) (5 - counter);

            for (; entry < n; entry += 6)
            {
                addEntry (entry);

                if (! quietLevel)
                {
                    quietEnd = entry;
                    entryMade = true;
                    break;
                }
            }

            // The counter after the last quiet sample, or 0 after the entry that ended the stretch.
            const auto lastEntry = entry - 6;
            if (! entryMade)
                counter = lastEntry >= 0 ? (uint64_t) (n - 1 - lastEntry) : counter + (uint64_t) n;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < quietEnd; ++i)
                    inputs[c][i] = clampToCeiling (delayed[c][i], ceiling);
        }

        for (int i = quietEnd; i < n; ++i)
        {
            const auto delayedLeft = delayed[0][i];
            const auto delayedRight = delayed[1][i];

            if (entryMade)
                entryMade = false;
            else if (counter++ >= 5)
                addEntry (i);

            auto outLeft = delayedLeft;
            auto outRight = delayedRight;

            if (! (resting && quietLevel))
            {
                // The peak only decides when the level sits exactly on the threshold.
                if (rmsDb < s.thresholdDb)
                    s.envelope.release();
                else if (rmsDb > s.thresholdDb
                         || toDb (std::max (std::abs (delayedLeft), std::abs (delayedRight))) > s.thresholdDb + s.peakMarginDb)
                    s.envelope.trigger();

                const auto env = s.envelope.getNextValue();

                const auto over = rmsDb - s.thresholdDb;
                const auto reductionDb = over - over / s.ratio;

                if (reductionDb > 0.0f)
                {
                    const auto g = (float) std::pow (10.0, -((double) reductionDb * (double) env) / 20.0);
                    s.gain.setTarget (clampSafe (g, 0.0f, 1.0f));
                    const auto applied = s.gain.next();
                    outLeft *= applied;
                    outRight *= applied;
                }
                else
                {
                    // The glide keeps moving toward unity even while its value is not applied.
                    s.gain.setTarget (1.0f);
                    s.gain.next();
                }

                resting = isResting();
            }

            if (bypassed && s.limitedReadsLeft <= 0)
            {
                inputs[0][i] = delayedLeft;
                inputs[1][i] = delayedRight;
                continue;
            }

            if (bypassed)
                --s.limitedReadsLeft;

            // Sample i of the inputs is not needed again: its place takes the output.
            inputs[0][i] = clampToCeiling (outLeft, ceiling);
            inputs[1][i] = clampToCeiling (outRight, ceiling);
        }

        s.decimationCounter = counter;
        std::copy_n (inputs[0], n, chunkLeft);
        std::copy_n (inputs[1], n, chunkRight);
    }
}

int OutputLimiter::getLatencySamples() const noexcept
{
    return state->window.empty() ? 0 : state->latency;
}

int OutputLimiter::getWindowLength() const noexcept
{
    return (int) state->window.size();
}

float OutputLimiter::getDelaySamples() const noexcept
{
    return state->delaySamples;
}

int OutputLimiter::getDelayLineSize() const noexcept
{
    return state->delayLines[0].getSize();
}

float OutputLimiter::getRms() const noexcept
{
    return state->rms;
}
} // namespace qvl
