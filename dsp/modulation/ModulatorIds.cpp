/*
 * Name tables for the ten mono and six poly modulation sources; each row holds its enumeration
 * index, its name, and the name's length, which is passed along with the pointer when strings are
 * built.
 */
#include "dsp/modulation/ModulatorIds.h"

namespace qvl
{
const ModulatorName monoModulatorNames[numMonoModulators] = {
    { 0, "Macro1", 6 }, { 1, "Macro2", 6 }, { 2, "Macro3", 6 }, { 3, "Macro4", 6 }, { 4, "Lfo1", 4 },
    { 5, "Lfo2", 4 },   { 6, "Lfo3", 4 },   { 7, "Lfo4", 4 },   { 8, "Lfo5", 4 },   { 9, "Lfo6", 4 },
};

const ModulatorName polyModulatorNames[numPolyModulators] = {
    { 0, "VectorSpace1X", 13 }, { 1, "VectorSpace1Y", 13 }, { 2, "VectorSpace2X", 13 },
    { 3, "VectorSpace2Y", 13 }, { 4, "VectorSpace3X", 13 }, { 5, "VectorSpace3Y", 13 },
};
} // namespace qvl
