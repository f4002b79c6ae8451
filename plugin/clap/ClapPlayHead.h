#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace exl
{
// The host's transport of the current block as JUCE's play head. Written and read on the
// audio thread only: `process` updates it right before the processor asks for it.
class ClapPlayHead : public juce::AudioPlayHead
{
public:
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // A null transport means a free-running host: no position at all.
    void update (const clap_event_transport_t* transport) noexcept;

    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate = 0.0;
    bool hasPosition = false;
    PositionInfo position;
};
} // namespace exl
