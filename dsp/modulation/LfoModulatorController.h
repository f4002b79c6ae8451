#pragma once

#include "dsp/modulation/LfoModulator.h"
#include "dsp/modulation/ModulatedParameters.h"

#include <limits>

namespace qvl
{
// The parameters of one LFO, bound to the LfoModulator they drive. Value callbacks capture
// this object's address: construct it in place and never move it.
class LfoModulatorController
{
public:
    struct ParameterIds
    {
        ParameterId enable;
        ParameterId shape;
        ParameterId syncType;
        ParameterId frequency;
        ParameterId scale;
        int lfoNumber = 0;
    };

    // Identifiers of LFO n (a single digit, 1..6): "Enable_Lfo1", "Shape_Lfo1", ...
    static ParameterIds makeParameterIds (int n);

    LfoModulatorController (ParameterDirectors directors, const ParameterIds& ids, LfoModulator& lfo);

    // Writes rate, sync division and scale of the LFO from the modulated rate and scale for
    // this chunk's mono source values.
    void updateLfo (const float (&monoValues)[numMonoModulators]) const noexcept;

    LfoModulator& lfo;
    ModulatedParameter frequency;
    ModulatedParameter scale;

private:
    // The last rate conversion, by its input: a value of a pure function, never stale.
    struct RateMemo
    {
        float normalised = std::numeric_limits<float>::quiet_NaN();
        float hertz = 0.0f;
    };
    mutable RateMemo rateMemo;
};
} // namespace qvl
