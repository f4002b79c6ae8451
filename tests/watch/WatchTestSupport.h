#pragma once

#include "presets/zdm/watch/FileWatcher.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zdm::watch::test
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh folder under /tmp (a real local file system), removed with everything in it.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    fs::path path;
};

void writeFile (const fs::path& file, const std::string& content = "<state/>");

struct Record
{
    WatchID id;
    std::string dir;
    std::string filename;
    Actions::Action action;
    std::string oldFilename;
};

// How long an event may take to arrive (inotify, or a poll every 100 ms in the tests) before a
// test counts it as never arriving: it guards against a hang, so it is generous enough for a
// loaded machine running instrumented code. Nothing waits it out when the events come.
constexpr std::chrono::milliseconds hangDeadline { 20000 };

// Collects callbacks; tests wait on it for a condition with a deadline.
class Recorder : public FileWatchListener
{
public:
    void handleFileAction (WatchID id, const std::string& dir, const std::string& filename, Actions::Action action,
                           std::string oldFilename) override;
    void handleMissedFileActions (WatchID id) override;

    using Condition = std::function<bool (const std::vector<Record>&, const std::vector<WatchID>&)>;
    bool waitUntil (const Condition& condition, std::chrono::milliseconds deadline);

    std::vector<Record> records() const;
    std::vector<WatchID> missed() const;

    // Runs inside every callback, before it is recorded (on the watcher's thread).
    std::function<void (const Record&)> onEvent;

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Record> recorded;
    std::vector<WatchID> missedIds;
};

// Paths below `root`, relative, folders included, links not followed.
std::set<std::string> diskTree (const fs::path& root);

// Applies the events as a listener that keeps a tree would: Moved and Delete drop the old entry
// with everything below it.
std::set<std::string> replay (std::set<std::string> tree, const std::vector<Record>& records, WatchID id,
                              const std::string& spelling);

std::size_t countOf (const std::vector<Record>& records, Actions::Action action, const std::string& dir,
                     const std::string& filename);
// Index of the first such record, or -1.
long indexOf (const std::vector<Record>& records, Actions::Action action, const std::string& dir,
              const std::string& filename, const std::string& oldFilename = {});

std::string describe (const std::vector<Record>& records);
} // namespace zdm::watch::test
