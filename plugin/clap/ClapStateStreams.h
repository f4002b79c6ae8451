#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace exl
{
// Whole-block transfers over CLAP streams, which may move as little as one byte per call.
struct ClapStateStreams
{
    // False when the stream reports an error or stops taking bytes before the end.
    static bool write (const clap_ostream_t& stream, const juce::MemoryBlock& data);

    // Reads until the stream reports its end. False on an error, on nothing read, or when
    // the stream goes on past any size a state could have.
    static bool read (const clap_istream_t& stream, juce::MemoryBlock& data);

    static constexpr size_t maximumStateSize = 64 * 1024 * 1024;
};
} // namespace exl
