/*
 * Turns the CLAP transport the host sends with each block into a JUCE PositionInfo, which the
 * processor reads back through getPosition during the same block. Each update starts from an empty
 * position, so a field the host did not flag stays unset instead of keeping the previous block's
 * value.
 */
#include "plugin/clap/ClapPlayHead.h"

namespace exl
{
namespace
{
double toBeats (clap_beattime time) noexcept
{
    // CLAP beat times are fixed point; dividing by the factor gives beats as a double.
    return (double) time / (double) CLAP_BEATTIME_FACTOR;
}

double toSeconds (clap_sectime time) noexcept
{
    return (double) time / (double) CLAP_SECTIME_FACTOR;
}
} // namespace

void ClapPlayHead::update (const clap_event_transport_t* transport) noexcept
{
    hasPosition = transport != nullptr;
    // Cleared before the flags are read, so nothing from the last block survives.
    position = {};

    if (transport == nullptr)
        return;

    const auto flags = transport->flags;

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
        position.setBpm (transport->tempo);

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        position.setTimeSignature (TimeSignature { (int) transport->tsig_num, (int) transport->tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        position.setPpqPosition (toBeats (transport->song_pos_beats));
        position.setPpqPositionOfLastBarStart (toBeats (transport->bar_start));
        position.setBarCount (transport->bar_number);
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const auto seconds = toSeconds (transport->song_pos_seconds);
        position.setTimeInSeconds (seconds);
        // Derived from the seconds and the rate given to setSampleRate: 2.5 s at 48000 Hz gives
        // 120000 samples; before any rate is set, this is 0.
        position.setTimeInSamples ((juce::int64) (seconds * sampleRate));
    }

    const auto looping = (flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
    position.setIsLooping (looping);

    // Loop points are only known in beats, so they are set only when the beats timeline came too.
    if (looping && (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
        position.setLoopPoints (LoopPoints { toBeats (transport->loop_start_beats), toBeats (transport->loop_end_beats) });

    position.setIsPlaying ((flags & CLAP_TRANSPORT_IS_PLAYING) != 0);
    position.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ClapPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    return position;
}
} // namespace exl
