#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace qvl
{
// Reading and writing preset files so that neither a hostile file nor a failing disk costs the
// user anything: reads take regular files only, bounded; writes never touch the old file until
// the new one is complete on disk.
struct PresetFiles
{
    // Reads a regular file (links followed) of at most `maximumBytes`. Anything else (a folder, a
    // FIFO, a device, a link loop, an unreadable or larger file) gives false without blocking.
    static bool readRegularFile (const juce::File& file, juce::MemoryBlock& destination, size_t maximumBytes);

    // Writes all of `size` bytes to the descriptor; false on any failure.
    using WriteFunction = std::function<bool (int descriptor, const void* data, size_t size)>;
    static bool writeAll (int descriptor, const void* data, size_t size);

    // Writes `data` to ".<name>.partial" beside `target`, syncs and closes it, then renames it
    // over `target`. On failure the partial file is removed and `target` is as it was.
    static bool writeSafely (const juce::File& target, const juce::MemoryBlock& data, const WriteFunction& write = writeAll);

    static juce::File partialFileFor (const juce::File& target);
};
} // namespace qvl
