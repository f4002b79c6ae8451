#pragma once

#include <chrono>
#include <ctime>

namespace quorvel::test
{
// The processor time the calling thread has used so far. A limit on the time a call may take
// holds on it as on a quiet machine however busy the machine is: other processes' load stretches
// the wall clock, not the work the call itself does.
inline std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds (now.tv_sec) + std::chrono::nanoseconds (now.tv_nsec);
}
} // namespace quorvel::test
