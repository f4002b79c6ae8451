/*
 * Detects file-system changes by polling. Each watched root keeps a snapshot that maps every
 * folder path under the root ("" or "a/b/") to its entries' kind, device, inode, size and
 * modification time. A root is built and first scanned by makeRoot and registered by add. When its
 * interval passes, takeDue hands it out, it is rescanned with scan, and commit compares the new
 * snapshot with the stored one and then replaces it. Events are collected by kind and emitted as
 * deletes, moves, new folders, new files, then modifications. If the watched folder itself
 * vanishes or changes identity, the root is marked gone and reports one missed-events notice
 * instead.
 */
#include "presets/zdm/watch/PollingBackend.h"

#include "presets/zdm/watch/DirectoryListing.h"

#include <set>
#include <sys/stat.h>
#include <utility>

namespace zdm::watch::detail
{
namespace
{
using Node = PollingBackend::Node;
using Entries = std::map<std::string, Node>;

// Records one folder's entries under its relative path, then descends depth-first. The visited set
// of device and inode pairs keeps a directory that is reached again under another path from being
// scanned twice.
void scanFolder (const std::string& absRoot, const std::string& rel, bool recursive, int depth,
                 std::set<std::pair<dev_t, ino_t>>& visited, PollingBackend::Snapshot& snapshot,
                 const std::atomic<bool>* cancelled)
{
    // Cancellation is checked once per folder, so a cancelled scan keeps only the folders it
    // reached.
    if (cancelled != nullptr && cancelled->load())
        return;
    std::vector<ListedEntry> listed;
    listDirectory (absRoot + "/" + rel, listed);
    // The map entry is created even when the listing is empty, so the folder still counts as
    // present.
    auto& entries = snapshot.folders[rel];
    for (const auto& e : listed)
        entries[e.name] = PollingBackend::Node { e.isDir, e.dev, e.ino, e.size, e.mtimeNs };

    // Below maxFolderDepth, subfolders are recorded as entries but never opened.
    if (! recursive || depth >= maxFolderDepth)
        return;
    for (const auto& e : listed)
        if (e.isDir && visited.insert ({ e.dev, e.ino }).second)
            scanFolder (absRoot, rel + e.name + "/", recursive, depth + 1, visited, snapshot, cancelled);
}

// An absent folder reads as empty, so a folder that exists on one side only yields pure adds or
// deletes. The static map outlives every reference returned.
const Entries& entriesOf (const PollingBackend::Snapshot& s, const std::string& rel)
{
    static const Entries none;
    const auto it = s.folders.find (rel);
    return it == s.folders.end() ? none : it->second;
}

// Identity means same kind, device and inode; size and time are ignored.
bool sameObject (const PollingBackend::Node& a, const PollingBackend::Node& b)
{
    return a.isDir == b.isDir && a.dev == b.dev && a.ino == b.ino;
}

// One list per kind lets diff emit the kinds in a fixed order, whatever order the walk finds them
// in.
struct DiffOut
{
    WatchID id;
    // Held by reference, so a DiffOut must not outlive the caller's string.
    const std::string& spelling;
    EventList deletes, moves, folders, files, modified;

    void push (EventList& list, Actions::Action action, const std::string& rel, const std::string& name,
               const std::string& oldName = {})
    {
        // The dir is the spelling plus the relative folder: spelling "w/" and rel "a/" give
        // "w/a/".
        pushAction (list, id, action, spelling + rel, name, oldName);
    }
};

// Deepest first, like removing the tree entry by entry.
void deleteSubtree (const PollingBackend::Snapshot& s, const std::string& rel, DiffOut& out)
{
    for (const auto& [name, node] : entriesOf (s, rel))
    {
        if (node.isDir)
            deleteSubtree (s, rel + name + "/", out);
        out.push (out.deletes, Actions::Delete, rel, name);
    }
}

// Parents come before their contents, the reverse of deleteSubtree.
void addSubtree (const PollingBackend::Snapshot& s, const std::string& rel, DiffOut& out)
{
    for (const auto& [name, node] : entriesOf (s, rel))
    {
        if (node.isDir)
        {
            out.push (out.folders, Actions::Add, rel, name);
            addSubtree (s, rel + name + "/", out);
        }
        else
        {
            out.push (out.files, Actions::Add, rel, name);
        }
    }
}

void diffFolder (const PollingBackend::Snapshot& before, const PollingBackend::Snapshot& after, const std::string& rel,
                 DiffOut& out)
{
    const Entries& old = entriesOf (before, rel);
    const Entries& now = entriesOf (after, rel);

    std::vector<std::string> removed, added, replaced, common;
    for (const auto& [name, node] : old)
    {
        const auto it = now.find (name);
        // A name that changes kind, or a folder replaced by a different folder, counts as both
        // removed and added. A file whose inode changed is not removed; it goes to replaced below.
        if (it == now.end() || it->second.isDir != node.isDir || (node.isDir && ! sameObject (node, it->second)))
            removed.push_back (name);
    }
    for (const auto& [name, node] : now)
    {
        const auto it = old.find (name);
        if (it == old.end() || it->second.isDir != node.isDir || (node.isDir && ! sameObject (node, it->second)))
            added.push_back (name);
        else if (! sameObject (node, it->second))
            replaced.push_back (name); // a file renamed or copied over this one
        else
            common.push_back (name);
    }

    // A rename inside the folder: the same object under a new name. A rename keeps a file's
    // size and time, a new file that got a freed inode number back (usual on ext4) does not.
    const auto renamed = [] (const Node& was, const Node& is) {
        // Example: a file with inode 7, size 10 and mtime T now sits under a new name with inode
        // 7, size 10 and mtime T, so it counts as a rename. A new file that reuses inode 7 with
        // size 3 does not.
        return sameObject (was, is) && (was.isDir || (was.size == is.size && was.mtimeNs == is.mtimeNs));
    };
    std::set<std::string> pairedNew;
    // Each removed name pairs with at most one new name, searching added and then replaced.
    // pairedNew stops one new name from absorbing two removals.
    for (const auto& r : removed)
    {
        const Node& gone = old.at (r);
        std::string match;
        for (const auto* list : { &added, &replaced })
            for (const auto& a : *list)
                if (match.empty() && pairedNew.count (a) == 0 && renamed (gone, now.at (a)))
                    match = a;

        if (match.empty())
        {
            // An unpaired folder reports its contents deleted, deepest first, before the folder
            // itself.
            if (gone.isDir)
                deleteSubtree (before, rel + r + "/", out);
            out.push (out.deletes, Actions::Delete, rel, r);
            continue;
        }
        pairedNew.insert (match);
        // A moved folder's contents are reported as added under the new path, not compared with
        // the old one.
        out.push (out.moves, Actions::Moved, rel, match, r);
        if (gone.isDir)
            addSubtree (after, rel + match + "/", out);
    }

    for (const auto& a : added)
    {
        if (pairedNew.count (a) != 0)
            continue;
        if (now.at (a).isDir)
        {
            out.push (out.folders, Actions::Add, rel, a);
            addSubtree (after, rel + a + "/", out);
        }
        else
        {
            out.push (out.files, Actions::Add, rel, a);
        }
    }
    // A replaced file that no rename explains is reported as an Add over the same name.
    for (const auto& a : replaced)
        if (pairedNew.count (a) == 0)
            out.push (out.files, Actions::Add, rel, a);

    // Common folders are compared recursively. Common files are Modified when their size or mtime
    // differs.
    for (const auto& c : common)
    {
        const Node& o = old.at (c);
        const Node& n = now.at (c);
        if (n.isDir)
            diffFolder (before, after, rel + c + "/", out);
        else if (o.size != n.size || o.mtimeNs != n.mtimeNs)
            out.push (out.modified, Actions::Modified, rel, c);
    }
}
} // namespace

// The first scan runs before the root is registered, so it needs no lock; add assigns the id
// later.
std::shared_ptr<PollingBackend::Root> PollingBackend::makeRoot (const std::string& spelling, const std::string& absRoot,
                                                                bool recursive, const std::atomic<bool>* cancelled)
{
    auto root = std::make_shared<Root>();
    root->spelling = spelling;
    root->absRoot = absRoot;
    root->recursive = recursive;
    root->snapshot = scan (*root, cancelled);
    return root;
}

void PollingBackend::add (WatchID id, std::shared_ptr<Root> root)
{
    root->id = id;
    root->due = Clock::now() + interval;
    roots[id] = std::move (root);
}

void PollingBackend::remove (WatchID id) { roots.erase (id); }

// Gives time_point::max() when no root is waiting, including when every root is gone.
PollingBackend::Clock::time_point PollingBackend::nextDue() const
{
    auto next = Clock::time_point::max();
    for (const auto& [id, root] : roots)
        if (! root->gone && root->due < next)
            next = root->due;
    return next;
}

std::vector<std::shared_ptr<PollingBackend::Root>> PollingBackend::takeDue (Clock::time_point now)
{
    std::vector<std::shared_ptr<Root>> due;
    for (const auto& [id, root] : roots)
    {
        if (root->gone || root->due > now)
            continue;
        // Rescheduled from now, not from the old due time, so a late poll causes no catch-up
        // scans.
        root->due = now + interval;
        due.push_back (root);
    }
    return due;
}

PollingBackend::Snapshot PollingBackend::scan (const Root& root, const std::atomic<bool>* cancelled)
{
    Snapshot s;
    struct stat st {};
    // An empty absRoot means the file-system root. A missing path or a non-directory leaves exists
    // false, which commit treats as the root gone.
    if (::stat (root.absRoot.empty() ? "/" : root.absRoot.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    // Seeding visited with the root stops a subfolder that leads back to it from being rescanned.
    std::set<std::pair<dev_t, ino_t>> visited { { st.st_dev, st.st_ino } };
    scanFolder (root.absRoot, {}, root.recursive, 0, visited, s, cancelled);
    return s;
}

void PollingBackend::commit (const std::shared_ptr<Root>& root, Snapshot next, EventList& out)
{
    const auto it = roots.find (root->id);
    // The root may have been removed, or its id reused by another root, while it was being
    // scanned; the snapshot is then dropped.
    if (it == roots.end() || it->second != root || root->gone)
        return;

    // The watched folder itself was deleted, or moved and something else took its place.
    if (! next.exists || next.dev != root->snapshot.dev || next.ino != root->snapshot.ino)
    {
        // nextDue and takeDue skip gone roots, so this root is never polled again; it stays in the
        // map until remove.
        root->gone = true;
        root->snapshot = {};
        pushMissed (out, root->id);
        return;
    }
    diff (root->snapshot, next, root->id, root->spelling, out);
    root->snapshot = std::move (next);
}

void PollingBackend::diff (const Snapshot& before, const Snapshot& after, WatchID id, const std::string& spelling,
                           EventList& out)
{
    DiffOut d { id, spelling, {}, {}, {}, {}, {} };
    diffFolder (before, after, {}, d);
    for (auto* list : { &d.deletes, &d.moves, &d.folders, &d.files, &d.modified })
        for (auto& e : *list)
            out.push_back (std::move (e));
}
} // namespace zdm::watch::detail
