#pragma once

#include <cstddef>

namespace qvl
{
enum class MonoModulatorId : int
{
    Macro1,
    Macro2,
    Macro3,
    Macro4,
    Lfo1,
    Lfo2,
    Lfo3,
    Lfo4,
    Lfo5,
    Lfo6
};

enum class PolyModulatorId : int
{
    VectorSpace1X,
    VectorSpace1Y,
    VectorSpace2X,
    VectorSpace2Y,
    VectorSpace3X,
    VectorSpace3Y
};

struct ModulatorName
{
    int id;
    const char* name;
    size_t length;
};

constexpr int numMonoModulators = 10;
constexpr int numPolyModulators = 6;
constexpr int maxVoices = 16;

// The single source of the source names: amount identifiers, the editor's modulation
// properties and captions all come from these tables, in enumeration order.
extern const ModulatorName monoModulatorNames[numMonoModulators];
extern const ModulatorName polyModulatorNames[numPolyModulators];
} // namespace qvl
