#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel::test
{
// Ends the test process when the call it guards has not returned within the limit: a call
// that hangs cannot be interrupted, and a hung test would hold CI until its timeout.
class CallWatchdog
{
public:
    CallWatchdog (std::chrono::milliseconds limit, std::string whatToName)
        : what (std::move (whatToName)),
          watcher ([this, limit]
          {
              std::unique_lock<std::mutex> lock (mutex);
              if (! done.wait_for (lock, limit, [this] { return finished; }))
              {
                  std::fprintf (stderr, "hung: %s did not return within %lld ms\n", what.c_str(), (long long) limit.count());
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~CallWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        watcher.join();
    }

    CallWatchdog (const CallWatchdog&) = delete;
    CallWatchdog& operator= (const CallWatchdog&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread watcher;
};
} // namespace quorvel::test
