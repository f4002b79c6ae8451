#pragma once

#include <memory>

namespace qvl
{
// The stereo safety limiter at the end of the signal path: measures the input's short-term
// RMS, delays the signal 10 ms so the gain can act ahead of what it measured, pulls both
// channels down together above +3 dB, and clamps every sample to +9 dB.
class OutputLimiter
{
public:
    OutputLimiter();
    ~OutputLimiter();

    // Message thread, no block running. Sizes the window and the look-ahead lines, keeping
    // what they hold.
    void prepare (double sampleRate);

    // In place. Before prepare every sample becomes 0.
    void process (float* left, float* right, int numSamples) noexcept;

    // In place, while the plug-in is bypassed: the input comes out delayed by the latency and
    // otherwise untouched, so bypass keeps the host's delay compensation in line. Samples that
    // entered before the bypass still leave limited; the level keeps being measured, so that
    // leaving the bypass starts from the current level. Before prepare nothing changes.
    void processBypassed (float* left, float* right, int numSamples) noexcept;

    // How many samples the output lags the input, the same in both modes; 0 before prepare.
    int getLatencySamples() const noexcept;

    float getCeiling() const noexcept { return ceiling; }
    int getWindowLength() const noexcept;
    float getDelaySamples() const noexcept;
    int getDelayLineSize() const noexcept;
    float getRms() const noexcept;

    OutputLimiter (const OutputLimiter&) = delete;
    OutputLimiter& operator= (const OutputLimiter&) = delete;

private:
    struct State;

    template <bool bypassed>
    void processSamples (float* left, float* right, int numSamples) noexcept;

    std::unique_ptr<State> state;
    float ceiling = 0.0f;
};
} // namespace qvl
