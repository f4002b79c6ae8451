#pragma once

#include "dsp/modulation/LfoModulatorController.h"
#include "dsp/modulation/MacroModulator.h"

#include <array>

namespace qvl
{
// The mono modulation step of one processing chunk, run by the block callback before the
// vector spaces update. In this order:
//   1. monoValues = the four macro values, then the six LFO outputs at the phases the
//      previous chunk left (so an LFO modulating its own rate hears its old value);
//   2. each controller writes its LFO's rate, sync division and scale from monoValues;
//   3. each LFO advances: free ones by rate × chunkLengthSamples / sampleRate, synced ones
//      to chunkPositionBeats (the beat position at the chunk's start).
// lfoControllers[n] must drive lfos[n]. Audio thread; no locks, no allocation.
void updateModulatorsForChunk (const std::array<MacroModulator, numMacros>& macros,
                               std::array<LfoModulator, numLfos>& lfos,
                               const std::array<LfoModulatorController, numLfos>& lfoControllers,
                               int chunkLengthSamples,
                               double chunkPositionBeats,
                               float (&monoValues)[numMonoModulators]) noexcept;
} // namespace qvl
