/*
 * Runs the mono modulation step for one chunk. It fills monoValues with the macro values and then
 * the LFO outputs, lets each controller set its LFO's rate, division and scale from those values,
 * and then advances every LFO.
 */
#include "dsp/modulation/ModulatorChunkUpdate.h"

namespace qvl
{
void updateModulatorsForChunk (const std::array<MacroModulator, numMacros>& macros,
                               std::array<LfoModulator, numLfos>& lfos,
                               const std::array<LfoModulatorController, numLfos>& lfoControllers,
                               int chunkLengthSamples,
                               double chunkPositionBeats,
                               float (&monoValues)[numMonoModulators]) noexcept
{
    static_assert (numMacros + numLfos == numMonoModulators, "mono sources are the macros, then the LFOs");

    // Macros fill indices 0..3 and LFOs 4..9, matching the order of monoModulatorNames.
    for (size_t i = 0; i < macros.size(); ++i)
        monoValues[i] = macros[i].value;

    for (size_t i = 0; i < lfos.size(); ++i)
        monoValues[numMacros + i] = lfos[i].getValue();

    for (const auto& controller : lfoControllers)
        controller.updateLfo (monoValues);

    // Advancing after updateLfo means the rate written for this chunk moves this chunk's phase.
    for (auto& lfo : lfos)
        lfo.advance (chunkLengthSamples, chunkPositionBeats);
}
} // namespace qvl
