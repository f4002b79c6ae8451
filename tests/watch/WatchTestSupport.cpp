/*
 * Supports file-watcher tests with three pieces: a temporary folder made by mkdtemp and removed
 * recursively on destruction, a listener that records callbacks, and helpers that compare recorded
 * events with the disk. Recorder callbacks arrive on the watcher's thread while a test thread
 * blocks in waitUntil, so every read or write of the recorded vectors takes the same mutex and
 * each change notifies the condition variable. diskTree snapshots the real tree, and replay
 * rebuilds one from the events so a test can compare the two. countOf, indexOf and describe query
 * or print a record list.
 */
#include "WatchTestSupport.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace zdm::watch::test
{
TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing six X characters in place, so the buffer must be writable;
    // since C++17, string::data() gives a mutable pointer.
    auto pattern = (fs::temp_directory_path() / "zdm-watch-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("no temporary folder");
    path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing if the folder is already gone or
    // cannot be fully removed.
    fs::remove_all (path, ec);
}

void writeFile (const fs::path& file, const std::string& content)
{
    std::ofstream out (file, std::ios::binary);
    out << content;
}

void Recorder::handleFileAction (WatchID id, const std::string& dir, const std::string& filename, Actions::Action action,
                                 std::string oldFilename)
{
    Record r { id, dir, filename, action, std::move (oldFilename) };
    // The hook runs before the lock is taken, so it sees the record before it is stored and cannot
    // block on the mutex.
    if (onEvent)
        onEvent (r);
    {
        std::lock_guard<std::mutex> lock (mutex);
        recorded.push_back (std::move (r));
    }
    changed.notify_all();
}

void Recorder::handleMissedFileActions (WatchID id)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        missedIds.push_back (id);
    }
    changed.notify_all();
}

bool Recorder::waitUntil (const Condition& condition, std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> lock (mutex);
    // The predicate is checked again after every notify and on spurious wakeups. It runs with the
    // mutex held, so it must read only the vectors it is given and not call records() or missed().
    // A false result means the deadline passed without the condition holding.
    return changed.wait_for (lock, deadline, [&] { return condition (recorded, missedIds); });
}

std::vector<Record> Recorder::records() const
{
    std::lock_guard<std::mutex> lock (mutex);
    // Returns a copy, so the caller can read it while callbacks keep appending.
    return recorded;
}

std::vector<WatchID> Recorder::missed() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return missedIds;
}

std::set<std::string> diskTree (const fs::path& root)
{
    std::set<std::string> tree;
    std::error_code ec;
    // The error_code overloads end the walk on the first error instead of throwing, so a missing
    // root yields an empty set. For example, root/a/b.txt gives "a" and "a/b.txt".
    for (fs::recursive_directory_iterator it (root, ec), end; ! ec && it != end; it.increment (ec))
        tree.insert (it->path().lexically_relative (root).string());
    return tree;
}

namespace
{
void eraseSubtree (std::set<std::string>& tree, const std::string& path)
{
    tree.erase (path);
    // The trailing "/" keeps erasing "a" from touching a sibling "ab". In set order, every "a/..."
    // entry sits contiguously from lower_bound(prefix).
    const std::string prefix = path + "/";
    for (auto it = tree.lower_bound (prefix); it != tree.end() && it->compare (0, prefix.size(), prefix) == 0;)
        it = tree.erase (it);
}
} // namespace

std::set<std::string> replay (std::set<std::string> tree, const std::vector<Record>& records, WatchID id,
                              const std::string& spelling)
{
    for (const auto& r : records)
    {
        // Only records of this watch whose dir starts with spelling count, and rel is the rest.
        // For example, with spelling "/tmp/x/" and dir "/tmp/x/sub/", rel is "sub/", so Add "f"
        // inserts "sub/f".
        if (r.id != id || r.dir.compare (0, spelling.size(), spelling) != 0)
            continue;
        const std::string rel = r.dir.substr (spelling.size());
        switch (r.action)
        {
            case Actions::Add:
                tree.insert (rel + r.filename);
                break;
            case Actions::Delete:
                eraseSubtree (tree, rel + r.filename);
                break;
            case Actions::Moved:
                // The old name goes with its whole subtree, but only the new name is inserted;
                // entries below a moved folder return only through their own Add records.
                eraseSubtree (tree, rel + r.oldFilename);
                tree.insert (rel + r.filename);
                break;
            case Actions::Modified:
                break;
        }
    }
    return tree;
}

std::size_t countOf (const std::vector<Record>& records, Actions::Action action, const std::string& dir,
                     const std::string& filename)
{
    std::size_t n = 0;
    for (const auto& r : records)
        if (r.action == action && r.dir == dir && r.filename == filename)
            ++n;
    return n;
}

long indexOf (const std::vector<Record>& records, Actions::Action action, const std::string& dir,
              const std::string& filename, const std::string& oldFilename)
{
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto& r = records[i];
        // oldFilename must match too, and it defaults to empty, which matches only records without
        // an old name.
        if (r.action == action && r.dir == dir && r.filename == filename && r.oldFilename == oldFilename)
            return static_cast<long> (i);
    }
    return -1;
}

std::string describe (const std::vector<Record>& records)
{
    // Indexed by the action's numeric value. A line reads like "  #1 Moved /tmp/x/new (from old)".
    static const char* names[] = { "?", "Add", "Delete", "Modified", "Moved" };
    std::ostringstream s;
    for (const auto& r : records)
    {
        s << "  #" << r.id << ' ' << names[r.action] << ' ' << r.dir << r.filename;
        if (! r.oldFilename.empty())
            s << " (from " << r.oldFilename << ')';
        s << '\n';
    }
    return s.str();
}
} // namespace zdm::watch::test
