#pragma once

#include <complex>
#include <utility>
#include <vector>

// The filter kit: cascades of second-order sections, each designed as a biquad
// and run as a trapezoidal state-variable filter whose five coefficients glide over 5 ms.
// Plain C++: doubles and sample rates in, no parameters, no GUI types.
namespace exl::dsp
{
// A linear glide with the semantics of juce::SmoothedValue<double, Linear>, except that a
// target within rounding of the present one is ignored (JUCE 7.0.5 compares exactly), so a
// running glide is not restarted by a redesign that lands on the same coefficient up to
// rounding.
class CoefficientRamp
{
public:
    // Sets the glide length in steps; the current value jumps to the target, no glide runs.
    void reset (int numSteps) noexcept;
    void setCurrentAndTargetValue (double newValue) noexcept;
    void setTargetValue (double newValue) noexcept;
    // The same with a glide of `numSteps` steps for this target only (0 or less: at once).
    void setTargetValue (double newValue, int numSteps) noexcept;
    double getNextValue() noexcept;

    double getCurrentValue() const noexcept { return current; }
    double getTargetValue() const noexcept { return target; }
    int getRampLength() const noexcept { return stepsToTarget; }
    int getCountdown() const noexcept { return countdown; }
    double getStep() const noexcept { return step; }
    // Takes back a glide that was stepped elsewhere, step for step as getNextValue would.
    void setGlideState (double newCurrent, int newCountdown) noexcept
    {
        current = newCurrent;
        countdown = newCountdown;
    }
    bool isSmoothing() const noexcept { return countdown > 0; }

    // |a - b| <= smallest normal double, or <= epsilon x the larger magnitude; values that
    // are not finite are equal only when identical.
    static bool approximatelyEqual (double a, double b) noexcept;

private:
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int countdown = 0;
    int stepsToTarget = 0;
};

struct Biquad
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The five state-variable coefficients that a biquad turns into.
struct StateVariableCoefficients
{
    double g = 0.0, r = 0.0, highPassMix = 0.0, bandPassMix = 0.0, lowPassMix = 0.0;

    // g, r and the three output mixes of the equivalent section. Returns false (and leaves out undefined) when any of
    // the five is not finite.
    bool computeFrom (const Biquad& biquad) noexcept;
};

// floor(0.005 x fs) steps: the 5 ms glide; 0 for a rate that is not positive or not finite.
int rampLengthForSampleRate (double sampleRate) noexcept;

// Designs keep their frequency within 0 .. 0.46 fs (NaN gives 0): above that the bilinear
// transform's tangent approaches or passes its pole and the section turns unstable.
constexpr double maxDesignFrequencyRatio = 0.46;
double limitDesignFrequency (double frequency, double sampleRate) noexcept;

// One second-order section.
struct FilterStage
{
    double input = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double output = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a0 = 0.0, a1 = 0.0, a2 = 0.0;
    CoefficientRamp g, r, highPassMix, bandPassMix, lowPassMix;
    // False until the first coefficients arrive: those are taken at once, so a new section
    // never glides from all-zero coefficients, whatever its glide length.
    bool hasCoefficients = false;

    // Stores the biquad and sets the derived coefficients as the glides' targets, in the
    // order g, r, highPassMix, bandPassMix, lowPassMix. A biquad that yields a non-finite
    // coefficient is refused: the section keeps its biquad and targets and false is returned.
    bool setCoefficients (const Biquad& biquad) noexcept;
    // Same, from coefficients already checked by StateVariableCoefficients::computeFrom.
    void applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& coefficients) noexcept;
    // The same with a glide of `glideSteps` steps for these targets only.
    void applyCoefficients (const Biquad& biquad, const StateVariableCoefficients& coefficients, int glideSteps) noexcept;

    // Sets the glide length of all five coefficients; no glide is under way afterwards.
    void setRampLength (int numSteps) noexcept;

    // One step: the glides advance, then the state-variable section runs on `input`. A state
    // that became non-finite is cleared and the step outputs 0.
    void processSample() noexcept;

    // Zeroes input, states, output and biquad; the glides are left alone.
    void clear() noexcept;

    Biquad getBiquad() const noexcept { return { b0, b1, b2, a0, a1, a2 }; }
};

// One sample through a cascade: each section's output is the next one's input. A cascade
// without sections passes the sample through.
float processCascade (std::vector<FilterStage>& stages, float x) noexcept;

// The same as processCascade on every sample of every voice: cascades[v] runs over
// samples[v]. When every cascade has the same length the voices run in lockstep (independent
// recurrences side by side instead of one long dependency chain), with the same arithmetic in
// the same order, so the results are identical.
void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept;

enum class FilterType : int
{
    lowPass = 0,
    highPass = 1,
    bandPass = 2,
    bandStop = 3
};

class IFilter
{
public:
    virtual ~IFilter() = default;
    virtual void reset() = 0;
    virtual void setSampleRate (double sampleRate) = 0;
    virtual void lowPass (double frequency, double q) = 0;
    virtual void highPass (double frequency, double q) = 0;
    virtual float getGain() const = 0;
    virtual std::complex<double> getPole (int k, double q) const = 0;
    virtual std::pair<std::complex<double>, std::complex<double>> getPolePair (int k) const = 0;
};

// A cascade of sections with a design bound by setType.
class CascadedIIRFilter : public IFilter
{
public:
    // The kit's limit on sections: the pole list's 128 reserved entries hold 64 sections.
    static constexpr int maxSections = 64;

    CascadedIIRFilter();

    void reset() override;
    void setSampleRate (double sampleRate) override;
    float getGain() const override { return 1.0f; }

    // Reserves room for this many sections (message thread), so that setOrder up to it
    // allocates nothing on the audio thread.
    void reserveSections (int numSections);

    // Resizes the cascade to n sections (limited to 0..maxSections): kept sections keep
    // everything, dropped ones go, new ones start with zero state, the 5 ms glide of the
    // current rate, and take their first coefficients at once. Nothing is redesigned.
    void setOrder (int numSections);

    // Binds the design: 0 low pass, 1 high pass, 2 band pass, 3 band stop, anything else
    // low pass. Runs nothing; the next design() uses it.
    void setType (int type);

    // Runs the bound design on all sections. Skips the work when nothing changed since the
    // last design (same frequency, q, type, order and rate give the same targets).
    // A band design that follows another moves its centre to the new frequency along a
    // logarithmic path over the 5 ms glide: the sections are redesigned at points on the path
    // and glide only from one point to the next, so every coefficient set on the way is close
    // to a real design. Gliding straight between distant band designs lets their sections
    // drift out of step and the output swell far above both ends.
    void design (double frequency, double q);

    // Samples until the path needs its next design point (a large number when none is due).
    // The caller runs at most this many samples, then calls advance.
    int samplesToNextDesignPoint() const noexcept;
    // Counts processed samples along the path and designs the point that is due.
    void advance (int numSamples) noexcept;

    void bandPass (double frequency, double q);
    void bandStop (double frequency, double q);

    // The band designs' edges: centre -/+ 1000 q Hz within 20 Hz .. 20 kHz, with
    // the centre and both edges limited to 0 .. 0.45 fs like every design frequency.
    struct BandEdges
    {
        double centre, lower, upper;
    };
    static BandEdges bandEdges (double frequency, double q, double sampleRate) noexcept;

    // One sample through the cascade (a cascade without sections passes it through).
    float process (float x) noexcept;
    void process (float* samples, int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getOrder() const noexcept { return (int) stages.size(); }
    int getType() const noexcept { return type; }
    const std::vector<FilterStage>& getStages() const noexcept { return stages; }
    std::vector<FilterStage>& getStages() noexcept { return stages; }
    const std::vector<std::complex<double>>& getPoles() const noexcept { return poles; }

protected:
    // The designs write the biquads of all sections here, then commit them together: when
    // any section's coefficients would not be finite, every section keeps its targets.
    // glideSteps below 0 uses each section's own glide length.
    std::vector<Biquad> pending;
    bool commitDesign (int glideSteps = -1) noexcept;

    double sampleRate = 48000.0;
    std::vector<FilterStage> stages;

private:
    using DesignFunction = void (CascadedIIRFilter::*) (double, double);

    void bandDesign (double frequency, double q, bool stop, int glideSteps = -1);
    void forgetLastDesign() noexcept;

    // The centre path of the band designs.
    struct BandPath
    {
        double from = 0.0;
        double to = 0.0;
        double q = 0.0;
        int length = 0; // samples of the whole path (the 5 ms glide)
        int points = 0; // designs along it; the last one is `to`
        int nextPoint = 0; // the design point due next; `points` once all are made
        int elapsed = 0;
        bool active = false;

        // Where design point i starts gliding (i = 0 .. points; `length` for i = points).
        int startOf (int i) const noexcept { return (int) ((long long) length * i / points); }
        double frequencyOf (double position) const noexcept;
    };

    void letTheFastestSectionCarryTheGain() noexcept;
    bool commitBandDesign (int glideSteps) noexcept;
    bool isBandType() const noexcept;
    void startBandPath (double frequency, double q) noexcept;
    void designNextPoint() noexcept;
    // The centre the sections have now: on the path, or the last design's.
    double currentCentre() const noexcept;

    BandPath path;

    // A member-function pointer instead of a std::function: binding never allocates.
    DesignFunction designFunction = &CascadedIIRFilter::lowPass;
    int type = 0;
    std::vector<std::complex<double>> poles;

    double lastFrequency = 0.0;
    double lastQ = 0.0;
    bool lastDesignValid = false;
};

class ButterFilter : public CascadedIIRFilter
{
public:
    void lowPass (double frequency, double q) override;
    void highPass (double frequency, double q) override;
    // Pole k (1..N) of the order-N prototype; q is ignored.
    std::complex<double> getPole (int k, double q) const override;
    // Poles k and M - k + 1 of the order-M prototype, M = 2N.
    std::pair<std::complex<double>, std::complex<double>> getPolePair (int k) const override;

private:
    void lowOrHighPass (double frequency, double q, bool high);
};

template <typename Filter>
class FilterProcessor
{
public:
    virtual ~FilterProcessor() = default;
    virtual float process (float x) = 0;
};

// One filter of one voice: 48000 Hz, low pass, one section, room for `reservedSections`.
template <typename Filter>
class StateVariableFilterProcessor final : public FilterProcessor<Filter>
{
public:
    explicit StateVariableFilterProcessor (int reservedSections = 2)
    {
        filter.setSampleRate (48000.0);
        filter.reserveSections (reservedSections);
        filter.setType (0);
        filter.setOrder (1);
    }

    float process (float x) override { return filter.process (x); }
    void process (float* samples, int numSamples) noexcept { filter.process (samples, numSamples); }

    Filter& getFilter() noexcept { return filter; }
    const Filter& getFilter() const noexcept { return filter; }

private:
    Filter filter;
};
} // namespace exl::dsp
