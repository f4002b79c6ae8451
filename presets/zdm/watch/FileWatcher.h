#pragma once

#include <atomic>
#include <memory>
#include <string>

// A recursive file-system watcher: inotify where it can, snapshots every 500 ms where it
// cannot (no inotify, a network or FUSE root, or when asked to). Plain C++17 and POSIX.
namespace zdm::watch
{
// Positive ids name watches; they count from 1 and are never reused. Negative values are errors.
using WatchID = long;

namespace Actions
{
enum Action
{
    Add = 1,
    Delete = 2,
    Modified = 3,
    Moved = 4
};
} // namespace Actions

namespace Errors
{
enum Error
{
    FileNotFound = -1,   // the folder does not exist
    FileRepeated = -2,   // this watcher already watches that folder
    FileOutOfScope = -3, // not a folder
    FileNotReadable = -4,
    FileRemote = -5,     // not returned: folders on network file systems are polled
    WatcherFailed = -6, // the system refused (out of watches or memory)
    Unspecified = -7,   // no listener, or an empty path
    Cancelled = -8      // addWatch was told to stop; nothing of it is kept
};
} // namespace Errors

// Callbacks run on the watcher's own thread, one at a time, in the order the changes were seen.
class FileWatchListener
{
public:
    virtual ~FileWatchListener() = default;

    // `dir` is the watched folder as the caller spelled it, plus the subfolder the change is
    // in, always ending in "/". `oldFilename` is set for Moved only (a rename inside one folder;
    // a move between folders comes as Delete, then Add). A folder that appears (created, moved
    // in or renamed) is followed by an Add for everything already inside it, folders first.
    // A write is one Modified once the file is closed (when polling: once a snapshot sees it),
    // so a file written as it is created may come as Add, then Modified.
    virtual void handleFileAction (WatchID watchid, const std::string& dir, const std::string& filename,
                                   Actions::Action action, std::string oldFilename = "") = 0;

    // Events were lost (queue overflow; out of system watches, after which the watch polls) or
    // the watched folder itself was deleted or moved away (also by renaming a folder above it);
    // the listener should look at the disk again. Once the watched folder is gone the watch stays
    // quiet until it is removed.
    virtual void handleMissedFileActions (WatchID /*watchid*/) {}
};

class FileWatcher
{
public:
    struct Options
    {
        bool forcePolling = false;
        int pollIntervalMs = 500;
        // Lower than the system's limit only to exercise running out of watches.
        int maxSystemWatches = 0;
    };

    explicit FileWatcher (bool useGenericFileWatcher = false);
    explicit FileWatcher (const Options& options);

    // Joins the thread; must not be called from a callback.
    ~FileWatcher();

    FileWatcher (const FileWatcher&) = delete;
    FileWatcher& operator= (const FileWatcher&) = delete;

    // Returns the new watch's id or a negative Errors value; a failed watch never reports.
    // Setting up a recursive watch visits every folder of the tree, under the lock that the
    // watcher's thread and removeWatch need too. Once `cancelled` is set (from any thread), it
    // stops at the next folder, gives back what it had set up and returns Cancelled.
    WatchID addWatch (const std::string& directory, FileWatchListener* listener, bool recursive = false,
                      const std::atomic<bool>* cancelled = nullptr);

    // Once this returns, no callback for the id runs or starts (except the one that calls it,
    // when called from a callback). Do not hold a lock here that a callback may wait for.
    void removeWatch (WatchID watchid);

    // Starts the thread; later calls do nothing. Changes seen before are reported then.
    void watch();

    // Whether the watch polls instead of using inotify (false for unknown ids).
    bool isPolling (WatchID watchid) const;

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};
} // namespace zdm::watch
