#pragma once

// The filter kit: cascades of second-order sections, each designed as a biquad
// and run as a trapezoidal state-variable filter whose five coefficients glide over 5 ms.
// Plain C++: doubles and sample rates in, no parameters, no GUI types.
//
// StateVariableFilter: the section, its glides and one sample through a cascade.
// FilterCascade: a cascade with its design bound, and the per-voice filter processor.
// FilterDesigns: the Butterworth and band designs, the band path between designs.
// FilterLanes: the lane engine, many voices' sections side by side, sample for sample the
// same results.
// LockstepCascades: processCascades, the voices' cascades in lanes for one call.
// CascadeLanes: an allpass's cascades held in lanes across blocks, and the designs loaded into them.
#include "dsp/kit/CascadeLanes.h"
#include "dsp/kit/FilterCascade.h"
#include "dsp/kit/FilterDesigns.h"
#include "dsp/kit/FilterLanes.h"
#include "dsp/kit/LockstepCascades.h"
#include "dsp/kit/StateVariableFilter.h"
