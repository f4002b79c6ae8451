#pragma once

#include "dsp/modulation/ModulatorIds.h"

namespace qvl
{
// What the editor polls of the processor: kept apart so editor code needs no DSP headers.
class IMonoModulatorValuesAccess
{
public:
    virtual ~IMonoModulatorValuesAccess() = default;
    virtual void getValues (float (&values)[numMonoModulators]) = 0;
};

class IPolyModulatorValuesAccess
{
public:
    virtual ~IPolyModulatorValuesAccess() = default;
    virtual void getValues (float (&values)[numPolyModulators][maxVoices], int polyModulator) = 0;
    virtual void getBaseValues (float (&values)[numPolyModulators][maxVoices], int polyModulator) = 0;
};
} // namespace qvl
