#pragma once

#include "dsp/kit/StateVariableFilter.h"

#include <vector>

namespace exl::dsp
{
// The same as processCascade on every sample of every voice: cascades[v] runs over
// samples[v]. When every cascade has the same length the voices run in lockstep (independent
// recurrences side by side instead of one long dependency chain), with the same arithmetic in
// the same order, so the results are identical.
void processCascades (std::vector<FilterStage>* const* cascades, float* const* samples, int numVoices, int numSamples) noexcept;
} // namespace exl::dsp
