#include "dsp/DelayLine.h"

#include <algorithm>

namespace exl::dsp
{
void DelayLine::setSize (int numSamples)
{
    numSamples = std::max (numSamples, 1);

    auto m = (uint32_t) numSamples - 1u;
    m |= m >> 1;
    m |= m >> 2;
    m |= m >> 4;
    m |= m >> 8;
    m |= m >> 16;

    // Counts beyond the largest signed power of two give one sample.
    const auto size = (int32_t) m > 0 ? m + 1u : 1u;

    mask = size - 1u;
    buffer.resize ((size_t) size, 0.0f);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
} // namespace exl::dsp
