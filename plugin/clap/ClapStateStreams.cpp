/*
 * Moves a whole state block through a CLAP output stream or gathers one from an input stream,
 * looping because each call may move fewer bytes than asked; a negative or impossible count fails
 * either way.
 */
#include "plugin/clap/ClapStateStreams.h"

#include <array>

namespace exl
{
bool ClapStateStreams::write (const clap_ostream_t& stream, const juce::MemoryBlock& data)
{
    if (stream.write == nullptr)
        return false;

    const auto* bytes = static_cast<const char*> (data.getData());
    uint64_t written = 0;
    const auto size = (uint64_t) data.getSize();

    while (written < size)
    {
        // Asks for the whole remainder each time: a 10-byte block taken 4, 4 and 2 bytes at a time
        // ends after three calls.
        const auto count = stream.write (&stream, bytes + written, size - written);

        // A stream that takes nothing would keep us here for ever.
        if (count <= 0 || (uint64_t) count > size - written)
            return false;

        written += (uint64_t) count;
    }

    return true;
}

bool ClapStateStreams::read (const clap_istream_t& stream, juce::MemoryBlock& data)
{
    if (stream.read == nullptr)
        return false;

    data.reset();
    std::array<char, 4096> chunk;

    for (;;)
    {
        const auto count = stream.read (&stream, chunk.data(), chunk.size());

        if (count == 0)
            break;

        // A count of zero ended the loop above, so only growth past maximumStateSize or a bad
        // count gets here.
        if (count < 0 || (uint64_t) count > chunk.size() || data.getSize() + (size_t) count > maximumStateSize)
            return false;

        data.append (chunk.data(), (size_t) count);
    }

    return data.getSize() > 0;
}
} // namespace exl
