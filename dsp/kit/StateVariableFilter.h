#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// One second-order section run as a trapezoidal state-variable filter, whose five
// coefficients glide to each new design over 5 ms.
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
    // Every field at once, as getters above returned them.
    void restore (double newCurrent, double newTarget, double newStep, int newCountdown, int newRampLength) noexcept
    {
        current = newCurrent;
        target = newTarget;
        step = newStep;
        countdown = newCountdown;
        stepsToTarget = newRampLength;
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

// Whether all six are finite.
bool allFinite (const Biquad& biquad) noexcept;

// floor(0.005 x fs) steps: the 5 ms glide; 0 for a rate that is not positive or not finite.
int rampLengthForSampleRate (double sampleRate) noexcept;

// Whether `numWords` 8-byte words at a and b hold the same bits. Without an early exit: the
// callers compare a few words that are nearly always equal.
inline bool sameBits (const void* a, const void* b, size_t numWords) noexcept
{
    uint64_t difference = 0;

    for (size_t i = 0; i < numWords; ++i)
    {
        uint64_t x, y;
        std::memcpy (&x, static_cast<const unsigned char*> (a) + 8 * i, sizeof (x));
        std::memcpy (&y, static_cast<const unsigned char*> (b) + 8 * i, sizeof (y));
        difference |= x ^ y;
    }

    return difference == 0;
}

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
    void storeBiquad (const Biquad& biquad) noexcept;

    // Sets the glide length of all five coefficients; no glide is under way afterwards.
    void setRampLength (int numSteps) noexcept;

    // One step: the glides advance, then the state-variable section runs on `input`. A state
    // that became non-finite is cleared and the step outputs 0.
    void processSample() noexcept;

    // Zeroes input, states, output and biquad; the glides are left alone.
    void clear() noexcept;

    Biquad getBiquad() const noexcept { return { b0, b1, b2, a0, a1, a2 }; }

    // Whether the section took exactly this biquad (bit for bit) last: loading it again would
    // leave every target where it is, since the same biquad gives the same coefficients.
    bool holds (const Biquad& biquad) const noexcept
    {
        return hasCoefficients && sameBits (&b0, &biquad.b0, 1) && sameBits (&b1, &biquad.b1, 1) && sameBits (&b2, &biquad.b2, 1)
            && sameBits (&a0, &biquad.a0, 1) && sameBits (&a1, &biquad.a1, 1) && sameBits (&a2, &biquad.a2, 1);
    }

    // Whether both carry the same biquad and glides, bit for bit: the same load then leaves
    // them the same again, so one can take the other's result instead of repeating the work.
    bool hasSameCoefficientsAs (const FilterStage& other) const noexcept;
    // Whether the five glides are the same, bit for bit: stepping either gives the same values.
    bool hasSameGlidesAs (const FilterStage& other) const noexcept;
    // Biquad, glides and whether coefficients arrived, from `other`; states stay.
    void takeCoefficientsFrom (const FilterStage& other) noexcept;
};

// The biquad and the five glides lie side by side, without padding: compared and copied whole.
static_assert (sizeof (CoefficientRamp) == 3 * sizeof (double) + 2 * sizeof (int));
static_assert (offsetof (FilterStage, g) == offsetof (FilterStage, b0) + 6 * sizeof (double));
static_assert (offsetof (FilterStage, hasCoefficients) == offsetof (FilterStage, g) + 5 * sizeof (CoefficientRamp));

inline bool FilterStage::hasSameCoefficientsAs (const FilterStage& other) const noexcept
{
    constexpr auto start = offsetof (FilterStage, b0);
    constexpr auto words = (offsetof (FilterStage, hasCoefficients) - start) / 8;
    return hasCoefficients == other.hasCoefficients
        && sameBits (reinterpret_cast<const unsigned char*> (this) + start, reinterpret_cast<const unsigned char*> (&other) + start, words);
}

inline bool FilterStage::hasSameGlidesAs (const FilterStage& other) const noexcept
{
    constexpr auto start = offsetof (FilterStage, g);
    constexpr auto words = (offsetof (FilterStage, hasCoefficients) - start) / 8;
    return sameBits (reinterpret_cast<const unsigned char*> (this) + start, reinterpret_cast<const unsigned char*> (&other) + start, words);
}

// One sample through a cascade: each section's output is the next one's input. A cascade
// without sections passes the sample through.
float processCascade (std::vector<FilterStage>& stages, float x) noexcept;
} // namespace exl::dsp
