#include "dsp/kit/LockstepCascades.h"
#include "dsp/kit/FilterLanes.h"

#include <algorithm>

namespace exl::dsp
{
namespace
{
using namespace lanes;

// One call's lanes, loaded from the voices' stages and stored back after the run.
class LockstepCascades
{
public:
    LockstepCascades (std::vector<FilterStage>* const* cascadesIn, int numVoices, int numSections) noexcept
        : cascades (cascadesIn)
    {
        layout.numVoices = numVoices;
        layout.numSections = numSections;

        // The stages of one voice often hold identical glides (an allpass copies its first stage
        // into every new one and loads them all alike): then one set of glides serves them all,
        // which gives the same values as stepping each.
        layout.shared = true;
        for (int k = 1; k < numSections && layout.shared; ++k)
            for (int v = 0; v < numVoices && layout.shared; ++v)
                layout.shared = stage (v, k).hasSameGlidesAs (stage (v, 0));

        const auto lanes = laneCountFor (numVoices);
        clearUnusedLanes (bank, layout, lanes);

        for (int k = 0; k < numSections; ++k)
        {
            for (int v = 0; v < numVoices; ++v)
            {
                const auto& s = stage (v, k);
                bank.states.s1[k][v] = s.s1;
                bank.states.s2[k][v] = s.s2;
            }

            // Shared glides are stepped on the first section only.
            if (k > 0 && layout.shared)
                continue;

            auto& glide = bank.glides[k];

            for (int v = 0; v < numVoices; ++v)
            {
                const auto& s = stage (v, k);

                for (int c = 0; c < numCoefficients; ++c)
                {
                    const auto& ramp = rampOf (s, c);
                    glide.current[c][v] = ramp.getCurrentValue();
                    glide.rampStep[c][v] = ramp.getStep();
                    glide.target[c][v] = ramp.getTargetValue();
                    bank.countdowns[k][c][v] = ramp.getCountdown();
                    layout.glideSamples = std::max (layout.glideSamples, ramp.getCountdown());
                }
            }

            settleTargets (bank, k, 0, lanes);
        }

        shareSettled (bank, layout);
        glidedAtAll = layout.glideSamples > 0;
    }

    void process (float* const* samples, int numSamples) noexcept
    {
        runLanes (bank, layout, samples, numSamples);

        for (int k = 0; k < layout.numSections; ++k)
        {
            // Shared glides were stepped once, on the first section.
            const auto& glide = bank.glides[layout.shared ? 0 : k];

            for (int v = 0; v < layout.numVoices; ++v)
            {
                auto& s = stage (v, k);
                s.s1 = bank.states.s1[k][v];
                s.s2 = bank.states.s2[k][v];
                s.input = bank.inputs[k][v];
                s.output = bank.outputs[k][v];

                // With no glide under way at the start, none was stepped.
                for (int c = 0; c < numCoefficients && glidedAtAll; ++c)
                {
                    auto& ramp = rampOf (s, c);
                    if (ramp.getCountdown() <= 0)
                        continue;

                    // A landed glide's value is its target (the rules are in FilterLanes.cpp).
                    const auto left = bank.countdowns[layout.shared ? 0 : k][c][v];
                    ramp.setGlideState (left > 0 ? glide.current[c][v] : glide.target[c][v], left);
                }
            }
        }
    }

private:
    FilterStage& stage (int v, int k) const noexcept { return (*cascades[v])[(size_t) k]; }

    std::vector<FilterStage>* const* cascades;
    LaneLayout layout;
    bool glidedAtAll = false;
    LaneBank bank;
};
} // namespace

void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept
{
    if (numVoices <= 0 || numSamples <= 0)
        return;

    const auto numSections = cascades[0]->size();
    auto lockstep = numVoices <= maxLanes && numSections <= (size_t) maxSections;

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
} // namespace exl::dsp
