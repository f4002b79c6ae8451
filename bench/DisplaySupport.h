#pragma once

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

namespace qvl::bench
{
inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

// The editor cases need an X display: without one a case says so and measures nothing.
inline bool skipWithoutDisplay (benchmark::State& state)
{
    if (hasDisplay())
        return false;
    state.SkipWithError ("no X display");
    return true;
}
} // namespace qvl::bench
