/*
 * Impl owns an inotify backend (unless polling is forced), a polling backend, the table of watches
 * and one worker thread, all guarded by a single mutex. addWatch checks the folder and prefers
 * inotify, turning to polling for remote file systems or when the kernel runs out of watches. The
 * thread started by watch() waits on a wake-up eventfd and the inotify descriptor, with a timeout
 * set by the next polling root due; it reads inotify events, moves roots that ran out of watches
 * to polling, scans due roots without the lock and delivers events to listeners with the lock
 * released. runningId records the watch whose callback is running, so removeWatch can wait for it.
 */
#include "presets/zdm/watch/FileWatcher.h"

#include "presets/zdm/watch/FileSystemKind.h"
#include "presets/zdm/watch/InotifyBackend.h"
#include "presets/zdm/watch/PollingBackend.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zdm::watch
{
using namespace detail;

class FileWatcher::Impl
{
public:
    // The polling interval has a floor of 10 ms.
    explicit Impl (const Options& o)
        : options (o), polling (std::chrono::milliseconds (std::max (10, o.pollIntervalMs)))
    {
        // May fail and leave -1; timeoutMs then caps every wait so that a stop is still seen.
        wakeFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (! options.forcePolling)
            inotify = InotifyBackend::create (options.maxSystemWatches);
    }

    ~Impl()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Set under the mutex and then woken, so the thread leaves its poll and sees it; the
            // join comes before the descriptor is closed.
            stopping = true;
        }
        wake();
        if (thread.joinable())
            thread.join();
        if (wakeFd >= 0)
            ::close (wakeFd);
    }

    WatchID addWatch (const std::string& directory, FileWatchListener* listener, bool recursive, const std::atomic<bool>* cancelled)
    {
        if (listener == nullptr || directory.empty())
            return Errors::Unspecified;

        struct stat st {};
        // Any failure other than missing permission counts as not found.
        if (::stat (directory.c_str(), &st) != 0)
            return errno == EACCES ? Errors::FileNotReadable : Errors::FileNotFound;
        if (! S_ISDIR (st.st_mode))
            return Errors::FileOutOfScope;
        if (::access (directory.c_str(), R_OK | X_OK) != 0)
            return Errors::FileNotReadable;

        char* resolved = ::realpath (directory.c_str(), nullptr);
        if (resolved == nullptr)
            return Errors::FileNotFound;
        std::string absRoot (resolved);
        std::free (resolved);
        // With the root "/" kept as it is, joining would give "//name".
        if (absRoot == "/")
            absRoot.clear(); // paths are built as root + "/" + relative

        std::string spelling = directory;
        // directory is not empty here, so back() is defined; "presets" becomes "presets/".
        if (spelling.back() != '/')
            spelling += '/';

        WatchID id = 0;
        const bool remote = isOnRemoteFileSystem (directory);
        if (inotify != nullptr && ! remote)
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Matched by device and inode, so the same folder reached through another spelling or
            // a link counts as repeated.
            if (isWatched (st))
                return Errors::FileRepeated;
            // The id is taken before the backend tries, and is reused below if the watch falls
            // back to polling.
            id = nextId++;
            const int result = inotify->add (id, spelling, absRoot, recursive, cancelled);
            if (result == 0)
            {
                watches[id] = { listener, false, st.st_dev, st.st_ino };
                return id;
            }
            if (result != Errors::WatcherFailed)
                return result;
            // Out of kernel watches: a partial watch would miss changes silently, so poll instead.
        }

        // Scanned without the lock, since a large or remote tree may take long.
        auto root = PollingBackend::makeRoot (spelling, absRoot, recursive, cancelled);
        if (cancelled != nullptr && cancelled->load())
            return Errors::Cancelled;
        if (! root->snapshot.exists)
            return Errors::FileNotFound;
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Checked again: the lock was released during the scan, and another addWatch may have
            // taken the folder meanwhile.
            if (isWatched (st))
                return Errors::FileRepeated;
            if (id == 0)
                id = nextId++;
            polling.add (id, std::move (root));
            watches[id] = { listener, true, st.st_dev, st.st_ino };
            wake(); // the thread may be waiting without a timeout
            return id;
        }
    }

    void removeWatch (WatchID id)
    {
        std::unique_lock<std::mutex> lock (mutex);
        const auto it = watches.find (id);
        if (it == watches.end())
            return;
        if (it->second.polling)
            polling.remove (id);
        else if (inotify != nullptr)
            inotify->remove (id);
        // Once the record is gone, deliver finds no listener for this id, so no new callback for
        // it can start.
        watches.erase (it);

        // A callback for this id may be running right now; the caller may free the listener next.
        if (std::this_thread::get_id() != threadId)
            callbackDone.wait (lock, [this, id] { return runningId != id; });
    }

    void start()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // A second call does nothing, and none starts a thread after the destructor began.
        if (thread.joinable() || stopping)
            return;
        try
        {
            thread = std::thread ([this] { run(); });
            // Set while the lock is held; run takes the lock first, so it never starts before this
            // id is recorded.
            threadId = thread.get_id();
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the watches stay quiet, and the caller (the host's thread) goes on.
        }
    }

    bool isPolling (WatchID id) const
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto it = watches.find (id);
        return it != watches.end() && it->second.polling;
    }

private:
    struct Watch
    {
        FileWatchListener* listener = nullptr;
        bool polling = false;
        dev_t dev = 0;
        ino_t ino = 0;
    };

    bool isWatched (const struct stat& st) const
    {
        // A linear scan over all watches.
        for (const auto& [id, w] : watches)
            if (w.dev == st.st_dev && w.ino == st.st_ino)
                return true;
        return false;
    }

    void wake()
    {
        if (wakeFd < 0)
            return;
        const std::uint64_t one = 1;
        // Adds to the eventfd's counter; a failed write is ignored, since the counter is then
        // already non-zero and the poll still wakes.
        [[maybe_unused]] const auto written = ::write (wakeFd, &one, sizeof (one));
    }

    int timeoutMs()
    {
        // Without a wake-up descriptor (none left) only a timeout can end the wait.
        const int ceiling = wakeFd < 0 ? 50 : INT_MAX;
        std::lock_guard<std::mutex> lock (mutex);
        if (polling.empty())
            return wakeFd < 0 ? ceiling : -1;
        const auto next = polling.nextDue();
        if (next == PollingBackend::Clock::time_point::max())
            return wakeFd < 0 ? ceiling : -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds> (next - PollingBackend::Clock::now()).count();
        // Rounded up, so the poll does not return just before the root is due: 2.3 ms left gives
        // 3; a past deadline gives 0.
        return static_cast<int> (std::clamp<long long> (left, 0, ceiling));
    }

    void run()
    {
        {
            // Wait until start() has recorded the thread's id.
            std::lock_guard<std::mutex> lock (mutex);
        }
        while (! stopping)
        {
            try
            {
                runOnce();
            }
            catch (...)
            {
                // Out of memory, most likely: keep watching rather than end the thread, but give
                // the system a moment (a stop request still ends the wait at once).
                pollfd p { wakeFd, POLLIN, 0 };
                ::poll (&p, wakeFd >= 0 ? 1 : 0, 100);
            }
        }
    }

    void runOnce()
    {
        pollfd fds[2] { { wakeFd, POLLIN, 0 }, { inotify != nullptr ? inotify->fd() : -1, POLLIN, 0 } };
        // poll ignores entries whose descriptor is negative, so a missing eventfd or inotify
        // backend simply drops out.
        const int ready = ::poll (fds, 2, timeoutMs());
        if (stopping)
            return;
        // An interrupted poll just goes round again; any other failure ends up in run's catch.
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error ("poll failed");

        if ((fds[0].revents & POLLIN) != 0)
        {
            std::uint64_t count = 0;
            // Reading resets the counter; otherwise every later poll would return at once.
            [[maybe_unused]] const auto read = ::read (wakeFd, &count, sizeof (count));
        }

        EventList events;
        std::vector<InotifyBackend::Handover> outOfWatches;
        if ((fds[1].revents & POLLIN) != 0)
        {
            std::lock_guard<std::mutex> lock (mutex);
            // Under the lock, since addWatch and removeWatch change the backend from other
            // threads.
            inotify->readEvents (events);
            outOfWatches = inotify->takeRootsOutOfWatches();
        }
        // Before the listener hears of it, so that it looks again at a tree that is followed.
        for (const auto& h : outOfWatches)
            switchToPolling (h);
        deliver (events);

        std::vector<std::shared_ptr<PollingBackend::Root>> due;
        {
            std::lock_guard<std::mutex> lock (mutex);
            due = polling.takeDue (PollingBackend::Clock::now());
        }
        for (const auto& root : due)
        {
            // Listing a slow (network) folder must not block addWatch or removeWatch.
            auto next = PollingBackend::scan (*root);
            events.clear();
            {
                std::lock_guard<std::mutex> lock (mutex);
                // The new scan is compared with the last under the lock, which turns the
                // differences into events.
                polling.commit (root, std::move (next), events);
            }
            deliver (events);
        }
    }

    // A tree that outgrew the system's watches is polled from now on, rather than followed in part.
    void switchToPolling (const InotifyBackend::Handover& h)
    {
        // Scanned without cancellation and outside the lock; if the watch was removed meanwhile,
        // the new root is dropped.
        auto root = PollingBackend::makeRoot (h.spelling, h.absRoot, h.recursive);
        std::lock_guard<std::mutex> lock (mutex);
        const auto it = watches.find (h.id);
        if (it == watches.end())
            return;
        it->second.polling = true;
        polling.add (h.id, std::move (root));
    }

    void deliver (EventList& events)
    {
        for (auto& e : events)
        {
            FileWatchListener* listener = nullptr;
            {
                std::lock_guard<std::mutex> lock (mutex);
                // A stop leaves the remaining events undelivered.
                if (stopping)
                    return;
                const auto it = watches.find (e.id);
                // Events of watches removed since they were read are dropped.
                if (it == watches.end())
                    continue;
                listener = it->second.listener;
                // Set under the lock before the listener runs, which is what removeWatch waits on.
                runningId = e.id;
            }
            try
            {
                if (e.missed)
                    listener->handleMissedFileActions (e.id);
                else
                    listener->handleFileAction (e.id, e.dir, e.filename, e.action, std::move (e.oldFilename));
            }
            catch (...)
            {
                // A listener's failure is its own; the next change is still reported.
            }
            {
                std::lock_guard<std::mutex> lock (mutex);
                runningId = 0;
            }
            // Wakes any removeWatch waiting for this id to finish.
            callbackDone.notify_all();
        }
    }

    Options options;
    mutable std::mutex mutex;
    std::condition_variable callbackDone;
    std::unique_ptr<InotifyBackend> inotify;
    PollingBackend polling;
    std::map<WatchID, Watch> watches;
    WatchID nextId = 1;
    WatchID runningId = 0;
    int wakeFd = -1;
    // Atomic because run and runOnce read it without the lock.
    std::atomic<bool> stopping { false };
    std::thread thread;
    std::thread::id threadId;
};

FileWatcher::FileWatcher (bool useGenericFileWatcher) : FileWatcher (Options { useGenericFileWatcher }) {}

FileWatcher::FileWatcher (const Options& options) : impl (std::make_unique<Impl> (options)) {}

FileWatcher::~FileWatcher() = default;

WatchID FileWatcher::addWatch (const std::string& directory, FileWatchListener* listener, bool recursive,
                               const std::atomic<bool>* cancelled)
{
    return impl->addWatch (directory, listener, recursive, cancelled);
}

void FileWatcher::removeWatch (WatchID watchid) { impl->removeWatch (watchid); }

// Watches added before this call are reported only once the thread runs.
void FileWatcher::watch() { impl->start(); }

bool FileWatcher::isPolling (WatchID watchid) const { return impl->isPolling (watchid); }
} // namespace zdm::watch
