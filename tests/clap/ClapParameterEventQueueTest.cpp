/*
 * Tests a fixed-capacity queue of parameter edits that drains into a CLAP output event list.
 * Gesture and value edits come out as core-space events at time 0, in the order they were pushed.
 * When the host's list refuses an event, the rest stay queued for the next drain. A full queue
 * refuses pushes until a drain frees room. ClapOutputEvents records every event it accepts and
 * uses `room` to limit how many that is.
 */
#include "ClapTestHost.h"
#include "plugin/clap/ClapParameterEventQueue.h"

#include <gtest/gtest.h>

#include <memory>

using exl::ClapParameterEventQueue;
using quorvel::test::ClapOutputEvents;

TEST (ClapParameterEventQueue, EditsReachTheHostAsGestureAndValueEventsInOrder)
{
    ClapParameterEventQueue queue;
    ASSERT_TRUE (queue.push (ClapParameterEventQueue::Kind::gestureBegin, 42));
    ASSERT_TRUE (queue.push (ClapParameterEventQueue::Kind::value, 42, 0.25));
    ASSERT_TRUE (queue.push (ClapParameterEventQueue::Kind::value, 42, 0.75));
    ASSERT_TRUE (queue.push (ClapParameterEventQueue::Kind::gestureEnd, 42));

    ClapOutputEvents out;
    // A single drain moves all four edits, since the output list has no limit here.
    queue.drainTo (*out.get());
    ASSERT_EQ (out.getEvents().size(), 4u);
    EXPECT_TRUE (queue.isEmpty());

    const uint16_t types[] = { CLAP_EVENT_PARAM_GESTURE_BEGIN, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_PARAM_GESTURE_END };
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& header = out.header (i);
        EXPECT_EQ (header.type, types[i]);
        EXPECT_EQ (header.space_id, CLAP_CORE_EVENT_SPACE_ID);
        EXPECT_EQ (header.time, 0u);
        // Value events must have the size of clap_event_param_value_t and gestures the size of
        // clap_event_param_gesture_t.
        EXPECT_EQ (header.size, header.type == CLAP_EVENT_PARAM_VALUE ? sizeof (clap_event_param_value_t) : sizeof (clap_event_param_gesture_t));
    }

    EXPECT_EQ (out.at<clap_event_param_gesture_t> (0).param_id, 42u);
    EXPECT_EQ (out.at<clap_event_param_gesture_t> (3).param_id, 42u);

    // Index 2 is the second value event, so its value must be the later 0.75.
    const auto& value = out.at<clap_event_param_value_t> (2);
    EXPECT_EQ (value.param_id, 42u);
    EXPECT_EQ (value.value, 0.75);
    EXPECT_EQ (value.cookie, nullptr);
    // -1 is CLAP's wildcard for note id, port, channel and key, so the value applies to the
    // parameter as a whole.
    EXPECT_EQ (value.note_id, -1);
    EXPECT_EQ (value.port_index, -1);
    EXPECT_EQ (value.channel, -1);
    EXPECT_EQ (value.key, -1);
}

TEST (ClapParameterEventQueue, WhatTheHostRefusesWaitsForTheNextDrain)
{
    ClapParameterEventQueue queue;
    for (clap_id id = 1; id <= 3; ++id)
        ASSERT_TRUE (queue.push (ClapParameterEventQueue::Kind::value, id, 0.5));

    ClapOutputEvents out;
    // With room 1 the list accepts one event and refuses the next.
    out.room = 1;
    queue.drainTo (*out.get());
    ASSERT_EQ (out.getEvents().size(), 1u);
    // The two refused edits stay queued.
    EXPECT_FALSE (queue.isEmpty());

    // A negative room means no limit.
    out.room = -1;
    queue.drainTo (*out.get());
    ASSERT_EQ (out.getEvents().size(), 3u);
    // The three ids arrive in push order across the two drains, so a refused edit keeps its place
    // at the front.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (out.at<clap_event_param_value_t> (i).param_id, (clap_id) (i + 1));
}

TEST (ClapParameterEventQueue, AFullQueueRefusesAndRecoversOnceDrained)
{
    auto queue = std::make_unique<ClapParameterEventQueue>();
    for (size_t i = 0; i < ClapParameterEventQueue::capacity; ++i)
        ASSERT_TRUE (queue->push (ClapParameterEventQueue::Kind::value, 7, (double) i));

    // The push past capacity is refused.
    EXPECT_FALSE (queue->push (ClapParameterEventQueue::Kind::value, 7, -1.0));

    ClapOutputEvents out;
    queue->drainTo (*out.get());
    EXPECT_EQ (out.getEvents().size(), ClapParameterEventQueue::capacity);
    // The last drained value is capacity - 1, so draining keeps push order and the refused -1.0
    // was never stored.
    EXPECT_EQ (out.at<clap_event_param_value_t> (ClapParameterEventQueue::capacity - 1).value, (double) (ClapParameterEventQueue::capacity - 1));
    // Once drained, the queue accepts pushes again.
    EXPECT_TRUE (queue->push (ClapParameterEventQueue::Kind::value, 7, 1.0));
}
