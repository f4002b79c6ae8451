/*
 * Holds several voices' filter cascades in lanes, one column per voice, so that designs load and
 * samples run across all voices at once. The order is canHold, then takeIn, then any number of
 * load and process calls, then putBack, which writes the lanes back into the same voices' stages.
 * Each voice keeps one biquad, one hasCoefficients flag and one set of glides (glides[0],
 * countdowns[0]) for all its sections. hasSameCoefficientsAs and takeCoefficientsFrom let a second
 * holder copy a load another holder has already done.
 */
#include "dsp/kit/CascadeLanes.h"
#include "dsp/kit/CpuClones.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace exl::dsp
{
using namespace lanes;

void LaneDesigns::set (int voice, const Biquad& b, const StateVariableCoefficients& c, bool isFinite) noexcept
{
    const double biquadValues[] = { b.b0, b.b1, b.b2, b.a0, b.a1, b.a2 };
    // The order here must match gIndex, rIndex, highPassIndex, bandPassIndex and lowPassIndex,
    // because coefficientsOf reads these values back by those indices.
    const double values[] = { c.g, c.r, c.highPassMix, c.bandPassMix, c.lowPassMix };

    for (int i = 0; i < 6; ++i)
        biquad[i][voice] = biquadValues[i];
    for (int i = 0; i < numCoefficients; ++i)
        coefficients[i][voice] = values[i];
    finite[voice] = isFinite;
    // Bumped once per voice set, so setting three voices raises it by three; it never decreases.
    ++generation;
}

Biquad LaneDesigns::biquadOf (int voice) const noexcept
{
    return { biquad[0][voice], biquad[1][voice], biquad[2][voice], biquad[3][voice], biquad[4][voice], biquad[5][voice] };
}

StateVariableCoefficients LaneDesigns::coefficientsOf (int voice) const noexcept
{
    StateVariableCoefficients c;
    c.g = coefficients[gIndex][voice];
    c.r = coefficients[rIndex][voice];
    c.highPassMix = coefficients[highPassIndex][voice];
    c.bandPassMix = coefficients[bandPassIndex][voice];
    c.lowPassMix = coefficients[lowPassIndex][voice];
    return c;
}

//==============================================================================
bool CascadeLanes::canHold (std::vector<FilterStage>* const* cascades, int numVoices) noexcept
{
    if (numVoices <= 0 || numVoices > maxLanes)
        return false;

    // numVoices is at least 1 here, so cascades[0] exists, and its section count is the one every
    // voice must match.
    const auto numSections = cascades[0]->size();
    if (numSections == 0 || numSections > (size_t) maxSections)
        return false;

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& stages = *cascades[v];
        if (stages.size() != numSections)
            return false;

        // Biquad, glides (glide lengths included) and whether coefficients arrived.
        for (size_t k = 1; k < numSections; ++k)
            if (! stages[k].hasSameCoefficientsAs (stages[0]))
                return false;
    }

    return true;
}

void CascadeLanes::takeIn (std::vector<FilterStage>* const* cascades, int numVoices) noexcept
{
    layout.numVoices = numVoices;
    layout.numSections = (int) cascades[0]->size();
    layout.shared = true;
    // Raised below to the longest remaining countdown; for countdowns 0, 30 and 12 it ends at 30.
    layout.glideSamples = 0;

    // Every lane beyond the voices, not only those the kernels run: loads work on all 16.
    clearUnusedLanes (bank, layout, maxLanes);
    const auto lanes = laneCountFor (numVoices);

    // Lanes beyond the voices are zeroed so that hasSameCoefficientsAs, which compares whole
    // arrays, sees equal zeros there in any two holders.
    for (int v = numVoices; v < maxLanes; ++v)
    {
        hasCoefficients[v] = false;
        for (auto& row : biquad)
            row[v] = 0.0;
        for (auto& row : rampLengths)
            row[v] = 0;
    }

    // canHold guarantees every section matches its first, so one glide set per voice stands for
    // all sections.
    auto& glide = bank.glides[0];

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& stages = *cascades[v];

        for (int k = 0; k < layout.numSections; ++k)
        {
            const auto& s = stages[(size_t) k];
            bank.states.s1[k][v] = s.s1;
            bank.states.s2[k][v] = s.s2;
            bank.inputs[k][v] = s.input;
            bank.outputs[k][v] = s.output;
        }

        const auto& first = stages[0];
        const auto b = first.getBiquad();
        const double biquadValues[] = { b.b0, b.b1, b.b2, b.a0, b.a1, b.a2 };
        for (int i = 0; i < 6; ++i)
            biquad[i][v] = biquadValues[i];
        hasCoefficients[v] = first.hasCoefficients;

        for (int c = 0; c < numCoefficients; ++c)
        {
            const auto& ramp = rampOf (first, c);
            glide.current[c][v] = ramp.getCurrentValue();
            glide.rampStep[c][v] = ramp.getStep();
            glide.target[c][v] = ramp.getTargetValue();
            bank.countdowns[0][c][v] = ramp.getCountdown();
            rampLengths[c][v] = ramp.getRampLength();
            layout.glideSamples = std::max (layout.glideSamples, ramp.getCountdown());
        }
    }

    settleTargets (bank, 0, 0, lanes);
    shareSettled (bank, layout);
}

void CascadeLanes::putBack (std::vector<FilterStage>* const* cascades) noexcept
{
    // Every section of a voice gets the same biquad and glides back, which restores the equality
    // that canHold required.
    const auto& glide = bank.glides[0];

    for (int v = 0; v < layout.numVoices; ++v)
    {
        auto& stages = *cascades[v];

        for (int k = 0; k < layout.numSections; ++k)
        {
            auto& s = stages[(size_t) k];
            s.s1 = bank.states.s1[k][v];
            s.s2 = bank.states.s2[k][v];
            s.input = bank.inputs[k][v];
            s.output = bank.outputs[k][v];
            s.storeBiquad ({ biquad[0][v], biquad[1][v], biquad[2][v], biquad[3][v], biquad[4][v], biquad[5][v] });
            s.hasCoefficients = hasCoefficients[v];

            for (int c = 0; c < numCoefficients; ++c)
            {
                auto& ramp = rampOf (s, c);
                // For example, a countdown of 0 restores the ramp with its target as current, even
                // if `current` in the lane stepped elsewhere.
                const auto left = bank.countdowns[0][c][v];
                // A landed glide's value is its target (the rules are in FilterLanes.cpp).
                ramp.restore (left > 0 ? glide.current[c][v] : glide.target[c][v], glide.target[c][v], glide.rampStep[c][v], left,
                              rampLengths[c][v]);
            }
        }
    }

    // numVoices becomes 0, so isHolding is false and process does nothing until the next takeIn.
    layout = {};
}

namespace
{
// CoefficientRamp::setTargetValue on one glide of every lane below numLanes whose `retarget` is
// 1, or setCurrentAndTargetValue where `fresh` is 1 too: side by side, without branches, in
// doubles only so that the loops run on whole vectors. `countdown` and `rampLength` are the
// lanes' integers as doubles; the new countdowns come back there.
EXL_AVX2_CLONES void retargetLanes (double* __restrict current, double* __restrict target, double* __restrict rampStep,
                                    double* __restrict countdown, const double* __restrict rampLength,
                                    const double* __restrict values, const double* __restrict retarget,
                                    const double* __restrict fresh, int numLanes) noexcept
{
    // The smallest normal double and the machine epsilon give the absolute and relative tolerances
    // of the closeness test.
    constexpr auto smallest = std::numeric_limits<double>::min();
    constexpr auto epsilon = std::numeric_limits<double>::epsilon();

    // The new steps in a loop of their own: under a select, the compiler would move the
    // division into a branch, since it may trap, and keep the loop scalar.
    alignas (32) double steps[maxLanes];
    // Computed for every lane, even those that won't move. A zero rampLength gives inf or NaN
    // here, but such a lane is a jump and never selects it. For target 0.5 from 0.2 over 100
    // samples, the step is 0.003.
    EXL_LANE_LOOP
    for (int v = 0; v < numLanes; ++v)
        steps[v] = (values[v] - (countdown[v] > 0.0 ? current[v] : target[v])) / rampLength[v];

    EXL_LANE_LOOP
    for (int v = 0; v < numLanes; ++v)
    {
        const auto value = values[v];
        const auto was = target[v];
        const auto left = countdown[v];
        const auto length = rampLength[v];
        // A landed glide's value is its target.
        const auto from = left > 0.0 ? current[v] : was;

        // CoefficientRamp::approximatelyEqual; x - x is 0 exactly when x is finite. Every term
        // is computed on every lane: the selects below pick.
        const auto difference = std::abs (value - was);
        // NaN or infinity gives NaN for x - x, which compares unequal to 0.
        const auto finite = ((value - value) == 0.0) & ((was - was) == 0.0);
        const auto withinRounding = (difference <= smallest) | (difference <= epsilon * std::max (std::abs (value), std::abs (was)));
        // Non-finite pairs count as close only when they are equal.
        const auto close = (finite & withinRounding) | (! finite & (value == was));

        const auto isFresh = fresh[v] != 0.0;
        // A lane with no coefficients yet, or no ramp length, lands on the value at once instead
        // of gliding.
        const auto jump = isFresh | (length <= 0.0);
        // A lane that already has coefficients and gets a target within rounding of the old one
        // keeps its glide untouched.
        const auto moves = (retarget[v] != 0.0) & (isFresh | ! close);

        current[v] = moves & jump ? value : from;
        target[v] = moves ? value : was;
        rampStep[v] = moves & ! jump ? steps[v] : rampStep[v];
        // A glide restarts with the full length, a jump leaves 0, and an unmoved lane keeps its
        // count.
        countdown[v] = moves ? (jump ? 0.0 : length) : left;
    }
}
} // namespace

void CascadeLanes::load (const LaneDesigns& designs, int numToLoad) noexcept
{
    // Voices beyond those held are ignored; the lane arrays below are filled and read only up to
    // numToLoad.
    numToLoad = std::min (numToLoad, layout.numVoices);
    alignas (32) double retarget[maxLanes], fresh[maxLanes];
    auto loading = false;

    for (int v = 0; v < numToLoad; ++v)
    {
        // Same biquad, same targets: nothing to do (FilterStage::holds).
        uint64_t difference = 0;
        // The biquads are compared bit for bit, so 0.0 against -0.0, or two NaNs with different
        // bits, count as a change.
        for (int i = 0; i < 6; ++i)
        {
            uint64_t a, b;
            std::memcpy (&a, &biquad[i][v], sizeof (a));
            std::memcpy (&b, &designs.biquad[i][v], sizeof (b));
            difference |= a ^ b;
        }

        // A voice that never had coefficients loads even when its biquad bits already match.
        const auto loads = designs.finite[v] && ! (hasCoefficients[v] && difference == 0);
        retarget[v] = loads ? 1.0 : 0.0;
        // Taken before hasCoefficients is set below, so a voice's first load is fresh and jumps
        // straight to its values.
        fresh[v] = hasCoefficients[v] ? 0.0 : 1.0;
        loading = loading || loads;

        if (loads)
        {
            for (int i = 0; i < 6; ++i)
                biquad[i][v] = designs.biquad[i][v];
            hasCoefficients[v] = true;
        }
    }

    // With no voice loading, glides and the settled state are left exactly as they were.
    if (! loading)
        return;

    auto& glide = bank.glides[0];

    for (int c = 0; c < numCoefficients; ++c)
    {
        alignas (32) double countdown[maxLanes], rampLength[maxLanes];
        auto* const countdowns = bank.countdowns[0][c];

        for (int v = 0; v < numToLoad; ++v)
        {
            // The kernel works in doubles only. The counts go in as whole numbers and come back
            // exactly when truncated.
            countdown[v] = (double) countdowns[v];
            rampLength[v] = (double) rampLengths[c][v];
        }

        retargetLanes (glide.current[c], glide.target[c], glide.rampStep[c], countdown, rampLength, designs.coefficients[c], retarget, fresh,
                       numToLoad);

        for (int v = 0; v < numToLoad; ++v)
        {
            countdowns[v] = (int) countdown[v];
            // glideSamples only grows in load; lanes whose glides are shorter do not lower it.
            layout.glideSamples = std::max (layout.glideSamples, countdowns[v]);
        }
    }

    settleTargets (bank, 0, 0, numToLoad);
    shareSettled (bank, layout);
}

bool CascadeLanes::hasSameCoefficientsAs (const CascadeLanes& other) const noexcept
{
    // Whole arrays: lanes beyond the voices hold zeros in both. A landed glide's `current` may
    // differ between holders that stepped past it differently; it counts as a difference.
    const auto& a = bank.glides[0];
    const auto& b = other.bank.glides[0];
    // Testing isHolding on this side is enough: equal numVoices means the other holds the same
    // count.
    return isHolding() && layout.numVoices == other.layout.numVoices && layout.numSections == other.layout.numSections
        && std::memcmp (hasCoefficients, other.hasCoefficients, sizeof (hasCoefficients)) == 0
        && std::memcmp (biquad, other.biquad, sizeof (biquad)) == 0 && std::memcmp (rampLengths, other.rampLengths, sizeof (rampLengths)) == 0
        && std::memcmp (bank.countdowns[0], other.bank.countdowns[0], sizeof (bank.countdowns[0])) == 0
        && std::memcmp (a.current, b.current, sizeof (a.current)) == 0 && std::memcmp (a.target, b.target, sizeof (a.target)) == 0
        && std::memcmp (a.rampStep, b.rampStep, sizeof (a.rampStep)) == 0;
}

void CascadeLanes::takeCoefficientsFrom (const CascadeLanes& other) noexcept
{
    auto& a = bank.glides[0];
    const auto& b = other.bank.glides[0];
    std::memcpy (hasCoefficients, other.hasCoefficients, sizeof (hasCoefficients));
    std::memcpy (biquad, other.biquad, sizeof (biquad));
    std::memcpy (rampLengths, other.rampLengths, sizeof (rampLengths));
    std::memcpy (bank.countdowns[0], other.bank.countdowns[0], sizeof (bank.countdowns[0]));
    std::memcpy (a.current, b.current, sizeof (a.current));
    std::memcpy (a.target, b.target, sizeof (a.target));
    std::memcpy (a.rampStep, b.rampStep, sizeof (a.rampStep));
    // Only the sections of this layout are copied, which is why both holders must share it.
    for (int k = 0; k < layout.numSections; ++k)
        bank.settled[k] = other.bank.settled[k];
    layout.glideSamples = other.layout.glideSamples;
}

void CascadeLanes::process (float* const* samples, int numSamples) noexcept
{
    // An empty block, or nothing held, leaves the samples untouched.
    if (isHolding() && numSamples > 0)
        runLanes (bank, layout, samples, numSamples);
}
} // namespace exl::dsp
