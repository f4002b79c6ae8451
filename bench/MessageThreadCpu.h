#pragma once

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace qvl::bench
{
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Runs the message loop for a second per iteration and reports the CPU time the message thread
// spent per second of wall time as "msg_cpu_ms_per_s".
inline void measureMessageThreadCpu (benchmark::State& state)
{
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state)
    {
        const auto cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
        cpu += threadCpuSeconds() - cpuStart;
        wall += seconds;
        state.SetIterationTime (seconds);
    }

    state.counters["msg_cpu_ms_per_s"] = 1000.0 * cpu / wall;
}
} // namespace qvl::bench
