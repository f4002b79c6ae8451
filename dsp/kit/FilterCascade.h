#pragma once

#include "dsp/kit/StateVariableFilter.h"

#include <complex>
#include <utility>
#include <vector>

// Cascades of sections with a design bound to them: the filters of the filter and allpass
// effects, one per voice and channel.
namespace exl::dsp
{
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
