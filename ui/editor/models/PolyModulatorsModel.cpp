/*
 * Copies every poly row's per-voice values from the processor access into two fixed arrays, on
 * each 16 ms tick of a message-thread timer or on demand; the getters then hand out those arrays'
 * rows as raw pointers.
 */
#include "ui/editor/models/PolyModulatorsModel.h"

namespace qvl
{
namespace
{
// Returned for any row index outside 0..numPolyModulators-1, so a caller may always read maxVoices
// floats.
constexpr float zeroRow[maxVoices] {};
}

PolyModulatorsModel::PolyModulatorsModel (IPolyModulatorValuesAccess& accessToUse) : access (accessToUse)
{
    startTimer (16);
}

PolyModulatorsModel::~PolyModulatorsModel()
{
    stopTimer();
}

void PolyModulatorsModel::update()
{
    for (int k = 0; k < numPolyModulators; ++k)
    {
        access.getValues (values, k);
        access.getBaseValues (baseValues, k);
    }
}

const float* PolyModulatorsModel::getBaseValues (int polyModulator) const noexcept
{
    return polyModulator >= 0 && polyModulator < numPolyModulators ? baseValues[polyModulator] : zeroRow;
}

const float* PolyModulatorsModel::getValues (int polyModulator) const noexcept
{
    return polyModulator >= 0 && polyModulator < numPolyModulators ? values[polyModulator] : zeroRow;
}
} // namespace qvl
