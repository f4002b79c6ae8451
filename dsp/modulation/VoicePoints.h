#pragma once

#include "dsp/modulation/ModulatorIds.h"

#include <array>
#include <cstdint>

namespace qvl
{
// The positions of 16 voices in one vector space.
struct VoicePoints
{
    std::array<float, maxVoices> x {};
    std::array<float, maxVoices> y {};
    uint64_t count = maxVoices;
};
} // namespace qvl
