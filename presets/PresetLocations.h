#pragma once

#include <juce_core/juce_core.h>

namespace qvl
{
// Where the factory and the user presets live. Tests give temporary folders instead.
struct PresetLocations
{
    juce::File factoryFolder;
    juce::File userFolder;

    // Under the common and the user's application-data folders.
    static PresetLocations standard();
};
} // namespace qvl
