#pragma once

#include "parameters/ParameterDirector.h"

namespace qvl
{
constexpr int numMacros = 4;

// A bipolar knob whose value is a mono modulation source as it stands.
struct MacroModulator
{
    MacroModulator (ParameterDirectors directors, int n);

    // "Macro_" and the single digit n (1..4); the editor's macro knobs use it too.
    static juce::Identifier makeParameterId (int n);

    float value = 0.0f;

    // The value callback captures this object's address.
    MacroModulator (const MacroModulator&) = delete;
    MacroModulator& operator= (const MacroModulator&) = delete;
};
} // namespace qvl
