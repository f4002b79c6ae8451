#pragma once

#include "presets/zdm/watch/FileWatcher.h"

#include <string>
#include <vector>

namespace zdm::watch::detail
{
// What a back end reports to the watcher thread, which hands it to the listener.
struct WatchEvent
{
    WatchID id = 0;
    Actions::Action action = Actions::Add;
    bool missed = false; // handleMissedFileActions instead of a file action
    std::string dir;
    std::string filename;
    std::string oldFilename;
};

using EventList = std::vector<WatchEvent>;

inline void pushAction (EventList& out, WatchID id, Actions::Action action, std::string dir, std::string filename,
                        std::string oldFilename = {})
{
    out.push_back ({ id, action, false, std::move (dir), std::move (filename), std::move (oldFilename) });
}

inline void pushMissed (EventList& out, WatchID id) { out.push_back ({ id, Actions::Add, true, {}, {}, {} }); }
} // namespace zdm::watch::detail
