#pragma once

#include "parameters/ParameterRegistry.h"

namespace exl
{
// The state document: every registered parameter's normalised value as a small XML text.
// It is both the host's saved state and the preset file format.
struct StateDocument
{
    // Documents from hosts and shared preset files are treated as hostile: these bound
    // what the reader accepts before the XML parser sees anything.
    static constexpr int maximumSizeInBytes = 4 * 1024 * 1024;
    static constexpr int maximumNestingDepth = 16;

    static void write (const ParameterRegistry& registry, juce::MemoryBlock& destination);

    // Returns false (and changes nothing) when the data is no acceptable document. An
    // accepted document may still set nothing; appliedCount, when given, receives how many
    // values it set.
    static bool read (const ParameterRegistry& registry, const void* data, int sizeInBytes, int* appliedCount = nullptr);

    static juce::String formatValue (float normalisedValue);

    // The strict check of the markup that every document passes before the XML parser sees
    // it; other small XML files from outside (the editor's settings) pass it too.
    static bool isAcceptableMarkup (const char* text, size_t length);
};
} // namespace exl
