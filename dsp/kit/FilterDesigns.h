#pragma once

#include "dsp/kit/FilterCascade.h"

// The designs: Butterworth low and high pass, and the band pass and band stop with the path
// their centre takes from one design to the next (their members of CascadedIIRFilter are
// defined beside these).
namespace exl::dsp
{
// Designs keep their frequency within 0 .. 0.46 fs (NaN gives 0): above that the bilinear
// transform's tangent approaches or passes its pole and the section turns unstable.
constexpr double maxDesignFrequencyRatio = 0.46;
double limitDesignFrequency (double frequency, double sampleRate) noexcept;

class ButterFilter : public CascadedIIRFilter
{
public:
    void lowPass (double frequency, double q) override;
    void highPass (double frequency, double q) override;
    // Pole k (1..N) of the order-N prototype; q is ignored.
    std::complex<double> getPole (int k, double q) const override;
    // Poles k and M - k + 1 of the order-M prototype, M = 2N.
    std::pair<std::complex<double>, std::complex<double>> getPolePair (int k) const override;

private:
    void lowOrHighPass (double frequency, double q, bool high);
};
} // namespace exl::dsp
