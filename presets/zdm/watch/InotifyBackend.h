#pragma once

#include "presets/zdm/watch/WatchEvent.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace zdm::watch::detail
{
// One inotify instance for all watches of a watcher. Not thread-safe: the watcher calls it under
// its lock. Every folder keeps the names it holds, so that duplicate or stray kernel events (a
// folder scanned while its first events are still queued) do not reach the listener twice.
class InotifyBackend
{
public:
    // Null when the system offers no inotify instance.
    static std::unique_ptr<InotifyBackend> create (int maxWatches);
    ~InotifyBackend();

    InotifyBackend (const InotifyBackend&) = delete;
    InotifyBackend& operator= (const InotifyBackend&) = delete;

    int fd() const { return inotifyFd; }

    // 0 on success; WatcherFailed when the system ran out of watches on the way (nothing is kept
    // then, so the caller can poll the folder instead); Cancelled when `cancelled` was set before
    // the last folder (nothing is kept either).
    int add (WatchID id, const std::string& spelling, const std::string& absRoot, bool recursive,
             const std::atomic<bool>* cancelled = nullptr);
    void remove (WatchID id);

    // Reads whatever the kernel queued and appends what it means to `out`.
    void readEvents (EventList& out);

    struct Handover
    {
        WatchID id;
        std::string spelling;
        std::string absRoot;
        bool recursive;
    };
    // Roots that ran out of kernel watches since the last call, removed here so that the caller
    // can poll them instead.
    std::vector<Handover> takeRootsOutOfWatches();

private:
    struct Root;
    struct Dir
    {
        Root* root = nullptr;
        Dir* parent = nullptr;
        std::string name;
        int wd = -1;
        dev_t dev = 0;
        ino_t ino = 0;
        std::map<std::string, bool> entries; // name -> is a real folder
        std::map<std::string, std::unique_ptr<Dir>> children;
    };

    struct Root
    {
        WatchID id = 0;
        std::string spelling; // ends in '/'
        std::string absRoot;  // resolved, without a trailing '/'
        bool recursive = false;
        bool gone = false;
        bool outOfWatches = false;
        std::unique_ptr<Dir> top;
    };

    struct RawEvent
    {
        int wd;
        unsigned mask;
        unsigned cookie;
        std::string name;
        bool consumed = false;
    };

    struct AttachStatus
    {
        bool limitHit = false;
        bool treeMoved = false;
        // Looked at before each folder; only a new root's set-up can be cancelled.
        const std::atomic<bool>* cancel = nullptr;
        bool cancelled = false;
    };

    struct Batch
    {
        EventList& out;
        std::set<WatchID> missed;
    };

    explicit InotifyBackend (int fd, int maxWatches);

    std::unique_ptr<Dir> attach (Root& root, Dir* parent, const std::string& name, int depth, AttachStatus& status);
    void release (Dir& dir);
    void detachSubtree (Dir& dir);
    void detachChild (Dir& parent, const std::string& name);
    void attachNew (Dir& parent, const std::string& name, Batch& batch);
    void rootGone (Root& root, Batch& batch);
    void resyncAll (Batch& batch);

    static std::string relativePath (const Dir& dir);
    static int depthOf (const Dir& dir);
    std::string dirString (const Dir& dir) const { return dir.root->spelling + relativePath (dir); }
    std::string absolutePath (const Dir& dir) const { return dir.root->absRoot + "/" + relativePath (dir); }
    void emitContents (const Dir& dir, EventList& out) const;
    void emitFolders (const Dir& dir, EventList& out) const;
    void emitFiles (const Dir& dir, EventList& out) const;

    bool readMore (std::vector<RawEvent>& events, int timeoutMs);
    int findMovePartner (std::vector<RawEvent>& events, std::size_t from);
    void handle (std::vector<RawEvent>& events, std::size_t index, Batch& batch);
    void handleInDir (Dir& dir, const RawEvent& event, Batch& batch);
    void moveIn (Dir& dir, const std::string& name, bool isDir, Batch& batch);
    void moveOut (Dir& dir, const std::string& name, Batch& batch);
    void moveWithin (Dir& from, Dir& to, const std::string& oldName, const std::string& newName, bool isDir, Batch& batch);
    std::vector<Dir*> dirsOf (int wd) const;
    bool stillRegistered (const Dir* dir, int wd) const;

    int inotifyFd = -1;
    int maxWatches = 0;
    int watchCount = 0;
    std::map<WatchID, std::unique_ptr<Root>> roots;
    std::unordered_map<int, std::vector<Dir*>> byWd;
};
} // namespace zdm::watch::detail
