/*
 * Keeps one float buffer per voice for up to maxVoices voices. reserve sets capacity up front,
 * then setNumVoices and setLength choose the active voices and their shared length, and copyFrom
 * and fill write samples through those settings. Buffers only grow, so a shorter length keeps its
 * storage.
 */
#include "dsp/kit/VoiceBuffers.h"

#include <algorithm>
#include <cstring>

namespace qvl
{
void VoiceBuffers::reserve (int maximumLength)
{
    // Every slot is reserved, not just the active ones, so raising the voice count later does not
    // allocate; the capacity is at least one sample.
    for (auto& buffer : buffers)
        buffer.reserve ((size_t) std::max (maximumLength, 1));
}

void VoiceBuffers::setNumVoices (int newNumVoices) noexcept
{
    numVoices = std::clamp (newNumVoices, 0, maxVoices);
}

void VoiceBuffers::setLength (int numSamples)
{
    numSamples = std::max (numSamples, 0);

    // Only active voices are grown, and they never shrink; new samples start at zero.
    for (int v = 0; v < numVoices; ++v)
        if (buffers[(size_t) v].size() < (size_t) numSamples)
            buffers[(size_t) v].resize ((size_t) numSamples, 0.0f);

    length = numSamples;
}

void VoiceBuffers::copyFrom (const VoiceBuffers& other)
{
    setNumVoices (other.numVoices);
    setLength (other.length);

    for (int v = 0; v < numVoices; ++v)
        std::memcpy (buffers[(size_t) v].data(), other.buffers[(size_t) v].data(), sizeof (float) * (size_t) length);
}

void VoiceBuffers::fill (const float* samples, int numSamples)
{
    setLength (numSamples);

    // samples must hold at least numSamples floats, and each active voice gets the same copy.
    for (int v = 0; v < numVoices; ++v)
        std::memcpy (buffers[(size_t) v].data(), samples, sizeof (float) * (size_t) numSamples);
}
} // namespace qvl
