#pragma once

#include "presets/zdm/watch/WatchEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zdm::watch::detail
{
// Compares snapshots of each watched tree. Not thread-safe, except that a snapshot may be taken
// without the watcher's lock: only the thread that polls ever touches a root's snapshot.
class PollingBackend
{
public:
    struct Node
    {
        bool isDir = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
    };

    struct Snapshot
    {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        std::map<std::string, std::map<std::string, Node>> folders; // "" or "a/b/" -> entries
    };

    struct Root
    {
        WatchID id = 0;
        std::string spelling;
        std::string absRoot;
        bool recursive = false;
        bool gone = false;
        std::chrono::steady_clock::time_point due;
        Snapshot snapshot;
    };

    using Clock = std::chrono::steady_clock;

    explicit PollingBackend (std::chrono::milliseconds pollInterval) : interval (pollInterval) {}

    // The first snapshot is taken by the caller, without the watcher's lock. Once `cancelled` is
    // set, the snapshot stops at the next folder and is incomplete.
    static std::shared_ptr<Root> makeRoot (const std::string& spelling, const std::string& absRoot, bool recursive,
                                           const std::atomic<bool>* cancelled = nullptr);
    void add (WatchID id, std::shared_ptr<Root> root);
    void remove (WatchID id);

    bool empty() const { return roots.empty(); }
    Clock::time_point nextDue() const;

    // The roots whose turn it is; their next turn is set one interval on.
    std::vector<std::shared_ptr<Root>> takeDue (Clock::time_point now);
    static Snapshot scan (const Root& root, const std::atomic<bool>* cancelled = nullptr);
    // Reports the differences to the previous snapshot unless the root was removed meanwhile.
    void commit (const std::shared_ptr<Root>& root, Snapshot next, EventList& out);

    static void diff (const Snapshot& before, const Snapshot& after, WatchID id, const std::string& spelling, EventList& out);

private:
    std::chrono::milliseconds interval;
    std::map<WatchID, std::shared_ptr<Root>> roots;
};
} // namespace zdm::watch::detail
