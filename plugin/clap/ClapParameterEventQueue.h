#pragma once

#include "plugin/clap/ClapAbi.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace exl
{
// Parameter edits made outside the host (the editor) on their way to the host's output
// event list. One thread pushes, one drains; neither blocks nor allocates, so `process`
// can drain it. Free of JUCE so that the translation can be tested on its own.
class ClapParameterEventQueue
{
public:
    enum class Kind
    {
        gestureBegin,
        value,
        gestureEnd
    };

    static constexpr size_t capacity = 4096;

    // False when the queue is full; the edit is then lost to the host's event list.
    bool push (Kind kind, clap_id parameterId, double value = 0.0) noexcept;

    // Pushes queued edits, in order, until the host's list refuses one; that one and the
    // rest stay queued for the next drain.
    void drainTo (const clap_output_events_t& events) noexcept;

    bool isEmpty() const noexcept;

private:
    struct Entry
    {
        Kind kind = Kind::value;
        clap_id parameterId = CLAP_INVALID_ID;
        double value = 0.0;
    };

    static bool pushToHost (const Entry& entry, const clap_output_events_t& events) noexcept;

    // One slot stays empty so that a full ring can be told from an empty one.
    std::array<Entry, capacity + 1> entries {};
    std::atomic<size_t> readIndex { 0 };
    std::atomic<size_t> writeIndex { 0 };
};
} // namespace exl
