/*
 * A single-producer, single-consumer ring of parameter edits. push fills the slot at writeIndex
 * and then publishes the new index with release order. drainTo reads up to an acquired writeIndex
 * and advances readIndex after each entry the host accepts, so a refused entry waits for the next
 * drain. pushToHost turns an entry into a CLAP value or gesture event.
 */
#include "plugin/clap/ClapParameterEventQueue.h"

namespace exl
{
namespace
{
size_t nextIndex (size_t index, size_t size) noexcept
{
    // Wraps over capacity + 1 slots, e.g. with size 4097 index 4096 goes back to 0.
    return index + 1 == size ? 0 : index + 1;
}
} // namespace

bool ClapParameterEventQueue::push (Kind kind, clap_id parameterId, double value) noexcept
{
    const auto write = writeIndex.load (std::memory_order_relaxed);
    const auto next = nextIndex (write, entries.size());

    // The ring is full when the next write slot is the reader's slot. The acquire load pairs with
    // the reader's release, so the reader is done with that slot before it is overwritten.
    if (next == readIndex.load (std::memory_order_acquire))
        return false;

    entries[write] = { kind, parameterId, value };
    // Stored only after the entry is written, so the reader never sees a slot before its contents.
    writeIndex.store (next, std::memory_order_release);
    return true;
}

void ClapParameterEventQueue::drainTo (const clap_output_events_t& events) noexcept
{
    // Without try_push nothing leaves the ring, and every entry stays queued.
    if (events.try_push == nullptr)
        return;

    auto read = readIndex.load (std::memory_order_relaxed);
    const auto write = writeIndex.load (std::memory_order_acquire);

    while (read != write && pushToHost (entries[read], events))
    {
        read = nextIndex (read, entries.size());
        // Each accepted entry frees its slot for the writer at once, not at the end of the drain.
        readIndex.store (read, std::memory_order_release);
    }
}

bool ClapParameterEventQueue::isEmpty() const noexcept
{
    return readIndex.load (std::memory_order_acquire) == writeIndex.load (std::memory_order_acquire);
}

bool ClapParameterEventQueue::pushToHost (const Entry& entry, const clap_output_events_t& events) noexcept
{
    if (entry.kind == Kind::value)
    {
        clap_event_param_value_t event {};
        // The header holds the size, time 0 (the block's first sample), the core space, the type
        // and no flags.
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = entry.parameterId;
        event.cookie = nullptr;
        // -1 everywhere: the change is global, not bound to a note, port, channel or key.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = entry.value;
        return events.try_push (&events, &event.header);
    }

    clap_event_param_gesture_t event {};
    // Any kind other than value or gestureBegin is sent as a gesture end.
    const auto type = entry.kind == Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, (uint16_t) type, 0 };
    event.param_id = entry.parameterId;
    return events.try_push (&events, &event.header);
}
} // namespace exl
