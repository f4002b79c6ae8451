/*
 * Turns kernel inotify events into listener actions by keeping, for each watch, a tree of Dir
 * nodes that mirrors the watched folders and the names they hold. attach builds the tree with one
 * kernel watch per folder. byWd maps each watch descriptor to every Dir that shares it, since
 * several roots may watch one folder, and release drops the kernel watch only when its last Dir
 * goes. readEvents reads a batch, checks that each root still leads to the same inode, then
 * handles the events in order, pairing each IN_MOVED_FROM with its IN_MOVED_TO by cookie. Missed
 * notices gathered in the Batch are appended after all actions.
 */
#include "presets/zdm/watch/InotifyBackend.h"

#include "presets/zdm/watch/DirectoryListing.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zdm::watch::detail
{
namespace
{
// IN_CLOSE_WRITE rather than IN_MODIFY gives one Modified per write; IN_EXCL_UNLINK stops events
// for unlinked files still held open; IN_ONLYDIR makes adding a watch fail on anything but a
// folder.
constexpr unsigned folderMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                | IN_MOVE_SELF | IN_EXCL_UNLINK | IN_ONLYDIR;

// The kernel queues both halves of a rename in one call; this only covers a read that fell
// between them.
constexpr auto movePartnerWait = std::chrono::milliseconds (50);
} // namespace

std::unique_ptr<InotifyBackend> InotifyBackend::create (int maxWatches)
{
    // Non-blocking so that readMore's read returns at once on an empty queue; close-on-exec keeps
    // the descriptor out of child processes.
    const int fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<InotifyBackend> (new InotifyBackend (fd, maxWatches));
}

InotifyBackend::InotifyBackend (int fd, int maxWatchesToUse) : inotifyFd (fd), maxWatches (maxWatchesToUse) {}

InotifyBackend::~InotifyBackend()
{
    // Closing the instance drops every kernel watch at once.
    ::close (inotifyFd);
}

// The root gives "" and each level adds "name/", so a folder b inside a inside the root gives
// "a/b/".
std::string InotifyBackend::relativePath (const Dir& dir)
{
    if (dir.parent == nullptr)
        return {};
    return relativePath (*dir.parent) + dir.name + "/";
}

// Counts ancestors, so the root is depth 0 and its direct subfolders depth 1.
int InotifyBackend::depthOf (const Dir& dir)
{
    int depth = 0;
    for (const Dir* d = dir.parent; d != nullptr; d = d->parent)
        ++depth;
    return depth;
}

// Returns null whenever this folder is not kept; the status flags tell callers why. The cancel
// check comes first, so no kernel watch is added once cancelling is seen.
std::unique_ptr<InotifyBackend::Dir> InotifyBackend::attach (Root& root, Dir* parent, const std::string& name, int depth,
                                                             AttachStatus& status)
{
    if (status.cancel != nullptr && status.cancel->load())
    {
        status.cancelled = true;
        return nullptr;
    }

    // absRoot has no trailing '/', so the file-system root is stored as "" and must be turned back
    // into "/".
    const std::string path = parent == nullptr ? (root.absRoot.empty() ? "/" : root.absRoot) : absolutePath (*parent) + name;

    // watchCount counts distinct kernel descriptors, not Dirs, so a folder shared by two roots
    // counts once.
    if (maxWatches > 0 && watchCount >= maxWatches)
    {
        status.limitHit = true;
        return nullptr;
    }

    // Only the root may be reached through a link; a linked subfolder is an entry, not a subtree.
    const int wd = ::inotify_add_watch (inotifyFd, path.c_str(), folderMask | (parent != nullptr ? IN_DONT_FOLLOW : 0u));
    if (wd < 0)
    {
        // Only running out of watches or memory counts as hitting the limit; any other refusal,
        // such as a folder that vanished, just leaves this folder out.
        if (errno == ENOSPC || errno == ENOMEM)
            status.limitHit = true;
        return nullptr;
    }

    // One inotify instance hands back the same descriptor for the same folder, so users may
    // already hold Dirs of other roots.
    auto& users = byWd[wd];
    for (const Dir* other : users)
        if (other->root == &root)
            return nullptr; // the same folder twice in one tree (a bind mount of an ancestor): no loop

    auto dir = std::make_unique<Dir>();
    dir->root = &root;
    dir->parent = parent;
    dir->name = name;
    dir->wd = wd;
    users.push_back (dir.get());
    // Increments only for a descriptor's first user, matching release, which decrements when its
    // last user leaves.
    if (users.size() == 1)
        ++watchCount;

    struct stat st {};
    // If the path is no longer a folder, release undoes the registration made just above; dev and
    // ino are kept for later rename checks.
    if (::stat (path.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
    {
        release (*dir);
        return nullptr;
    }
    dir->dev = st.st_dev;
    dir->ino = st.st_ino;

    // Watches are added by path: when a folder above was renamed meanwhile, the path may now
    // lead somewhere else.
    if (parent != nullptr)
    {
        struct stat ps {};
        if (::stat (absolutePath (*parent).c_str(), &ps) != 0 || ps.st_dev != parent->dev || ps.st_ino != parent->ino)
        {
            status.treeMoved = true;
            release (*dir);
            return nullptr;
        }
    }

    // entries is filled from the listing before recursing, so emitContents can report a new
    // folder's contents and later CREATE events for the same names are skipped.
    std::vector<ListedEntry> listed;
    listDirectory (path, listed);
    for (const auto& e : listed)
        dir->entries[e.name] = e.isDir;

    // A child that fails for the limit or any other reason is only left out, but a moved tree or
    // cancelling undoes the whole subtree built so far and spreads up through every level.
    if (root.recursive && depth < maxFolderDepth)
    {
        for (const auto& e : listed)
        {
            if (! e.isDir)
                continue;
            auto child = attach (root, dir.get(), e.name, depth + 1, status);
            if (status.treeMoved || status.cancelled)
            {
                detachSubtree (*dir);
                return nullptr;
            }
            if (child != nullptr)
                dir->children[e.name] = std::move (child);
        }
    }
    return dir;
}

// A descriptor that byWd does not know is ignored; the kernel watch stays while another Dir,
// possibly of another root, still uses it.
void InotifyBackend::release (Dir& dir)
{
    const auto it = byWd.find (dir.wd);
    if (it == byWd.end())
        return;
    auto& users = it->second;
    for (auto u = users.begin(); u != users.end(); ++u)
    {
        if (*u == &dir)
        {
            users.erase (u);
            break;
        }
    }
    if (users.empty())
    {
        ::inotify_rm_watch (inotifyFd, dir.wd);
        byWd.erase (it);
        --watchCount;
    }
}

// Children are released before their parent, but nothing is erased from children; the caller
// destroys the nodes.
void InotifyBackend::detachSubtree (Dir& dir)
{
    for (auto& [name, child] : dir.children)
        detachSubtree (*child);
    release (dir);
}

// Does nothing when the name has no attached subtree, such as a file or a folder beyond the depth
// limit.
void InotifyBackend::detachChild (Dir& parent, const std::string& name)
{
    const auto it = parent.children.find (name);
    if (it == parent.children.end())
        return;
    detachSubtree (*it->second);
    parent.children.erase (it);
}

// Two passes, so that every folder's Add comes before any file's Add. For a folder holding a/ and
// f, with a holding g, the order is Add a, Add f, Add a/g.
void InotifyBackend::emitContents (const Dir& dir, EventList& out) const
{
    emitFolders (dir, out);
    emitFiles (dir, out);
}

void InotifyBackend::emitFolders (const Dir& dir, EventList& out) const
{
    for (const auto& [name, isDir] : dir.entries)
    {
        if (! isDir)
            continue;
        // A folder entry without an attached child (depth limit, failed watch) is still reported
        // but not descended into.
        pushAction (out, dir.root->id, Actions::Add, dirString (dir), name);
        if (const auto c = dir.children.find (name); c != dir.children.end())
            emitFolders (*c->second, out);
    }
}

void InotifyBackend::emitFiles (const Dir& dir, EventList& out) const
{
    for (const auto& [name, isDir] : dir.entries)
        if (! isDir)
            pushAction (out, dir.root->id, Actions::Add, dirString (dir), name);
    for (const auto& [name, child] : dir.children)
        emitFiles (*child, out);
}

// Watches a folder that appeared under parent; the caller has already pushed the folder's own Add,
// so its contents follow it. Non-recursive roots and folders beyond maxFolderDepth get nothing.
void InotifyBackend::attachNew (Dir& parent, const std::string& name, Batch& batch)
{
    Root& root = *parent.root;
    const int depth = depthOf (parent) + 1;
    if (! root.recursive || depth > maxFolderDepth)
        return;

    AttachStatus status;
    auto child = attach (root, &parent, name, depth, status);
    // A parent whose path now leads elsewhere makes the whole root unusable.
    if (status.treeMoved)
    {
        rootGone (root, batch);
        return;
    }
    if (child != nullptr)
    {
        emitContents (*child, batch.out);
        parent.children[name] = std::move (child);
    }
    // outOfWatches is set once, so a root reports missed for this only once; takeRootsOutOfWatches
    // later hands it over to polling.
    if (status.limitHit && ! root.outOfWatches)
    {
        root.outOfWatches = true;
        batch.missed.insert (root.id);
    }
}

// Reports missed only the first time. The Root stays in roots until remove, so its id is still
// known but sends nothing more.
void InotifyBackend::rootGone (Root& root, Batch& batch)
{
    if (root.gone)
        return;
    root.gone = true;
    if (root.top != nullptr)
    {
        detachSubtree (*root.top);
        root.top.reset();
    }
    batch.missed.insert (root.id);
}

// After a queue overflow every live root is rebuilt from disk and gets a missed notice. A root
// whose folder can no longer be attached is marked gone.
void InotifyBackend::resyncAll (Batch& batch)
{
    for (auto& [id, root] : roots)
    {
        if (root->gone)
            continue;
        if (root->top != nullptr)
        {
            detachSubtree (*root->top);
            root->top.reset();
        }
        AttachStatus status;
        root->top = attach (*root, nullptr, {}, 0, status);
        if (root->top == nullptr || status.treeMoved)
        {
            if (root->top != nullptr)
                detachSubtree (*root->top);
            root->top.reset();
            root->gone = true;
        }
        batch.missed.insert (id);
    }
}

// Unlike later growth, running out of watches anywhere in the tree fails the whole add, so the
// caller can poll the folder instead. A null top without limit or cancel maps to FileNotFound.
int InotifyBackend::add (WatchID id, const std::string& spelling, const std::string& absRoot, bool recursive,
                         const std::atomic<bool>* cancelled)
{
    auto root = std::make_unique<Root>();
    root->id = id;
    root->spelling = spelling;
    root->absRoot = absRoot;
    root->recursive = recursive;

    AttachStatus status;
    status.cancel = cancelled;
    auto top = attach (*root, nullptr, {}, 0, status);
    if (top == nullptr || status.limitHit || status.treeMoved || status.cancelled)
    {
        if (top != nullptr)
            detachSubtree (*top);
        if (status.cancelled)
            return Errors::Cancelled;
        return status.limitHit ? Errors::WatcherFailed : Errors::FileNotFound;
    }
    root->top = std::move (top);
    roots[id] = std::move (root);
    return 0;
}

// Only roots marked outOfWatches and not gone are taken; their kernel watches are dropped and
// their Root erased here.
std::vector<InotifyBackend::Handover> InotifyBackend::takeRootsOutOfWatches()
{
    std::vector<Handover> taken;
    for (auto it = roots.begin(); it != roots.end();)
    {
        Root& root = *it->second;
        if (! root.outOfWatches || root.gone)
        {
            ++it;
            continue;
        }
        taken.push_back ({ root.id, root.spelling, root.absRoot, root.recursive });
        if (root.top != nullptr)
            detachSubtree (*root.top);
        it = roots.erase (it);
    }
    return taken;
}

// An unknown id is ignored.
void InotifyBackend::remove (WatchID id)
{
    const auto it = roots.find (id);
    if (it == roots.end())
        return;
    if (it->second->top != nullptr)
        detachSubtree (*it->second->top);
    roots.erase (it);
}

// With timeoutMs > 0, waits up to that long for the descriptor to become readable, retrying on
// EINTR, and returns false on timeout or error. With 0 it reads at once, relying on the
// non-blocking descriptor. Returns whether any read gave bytes.
bool InotifyBackend::readMore (std::vector<RawEvent>& events, int timeoutMs)
{
    if (timeoutMs > 0)
    {
        pollfd p { inotifyFd, POLLIN, 0 };
        int r;
        do
            r = ::poll (&p, 1, timeoutMs);
        while (r < 0 && errno == EINTR);
        if (r <= 0)
            return false;
    }

    bool any = false;
    // alignas lets the buffer be read as inotify_event records; each read returns whole records
    // only.
    alignas (inotify_event) char buffer[64 * 1024];
    // Bounded, so that a steady stream of changes cannot keep the lock held; the rest waits
    // for the next round.
    for (int reads = 0; reads < 16; ++reads)
    {
        const ssize_t n = ::read (inotifyFd, buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        any = true;
        // Each record is a header followed by len name bytes padded with NULs, hence strnlen and
        // the step of header size plus len.
        for (ssize_t pos = 0; pos + static_cast<ssize_t> (sizeof (inotify_event)) <= n;)
        {
            const auto* ev = reinterpret_cast<const inotify_event*> (buffer + pos);
            RawEvent raw { ev->wd, ev->mask, ev->cookie, {} };
            if (ev->len > 0)
                raw.name.assign (ev->name, ::strnlen (ev->name, ev->len));
            events.push_back (std::move (raw));
            pos += static_cast<ssize_t> (sizeof (inotify_event) + ev->len);
        }
    }
    return any;
}

// Returns a copy so that handlers can change byWd while callers loop over it.
std::vector<InotifyBackend::Dir*> InotifyBackend::dirsOf (int wd) const
{
    const auto it = byWd.find (wd);
    return it == byWd.end() ? std::vector<Dir*> {} : it->second;
}

// Compares pointers before dereferencing any, so a Dir that an earlier event in the batch detached
// and destroyed is never touched.
bool InotifyBackend::stillRegistered (const Dir* dir, int wd) const
{
    const auto it = byWd.find (wd);
    if (it == byWd.end())
        return false;
    for (const Dir* d : it->second)
        if (d == dir)
            return ! d->root->gone;
    return false;
}

// Looks for the IN_MOVED_TO with the same cookie, reading more from the kernel for up to 50 ms,
// and returns its index or -1.
int InotifyBackend::findMovePartner (std::vector<RawEvent>& events, std::size_t from)
{
    const unsigned cookie = events[from].cookie;

    // A folder's own move event follows the pair; seeing it first means the folder left.
    std::set<int> movedFolderWds;
    // If a watched subfolder is the one moving, an IN_MOVE_SELF on its descriptor before the
    // partner shows it left every watched tree, so waiting can stop early.
    if ((events[from].mask & IN_ISDIR) != 0)
        for (const Dir* d : dirsOf (events[from].wd))
            if (const auto c = d->children.find (events[from].name); c != d->children.end())
                movedFolderWds.insert (c->second->wd);

    const auto deadline = std::chrono::steady_clock::now() + movePartnerWait;
    // readMore appends to the same vector, so scanning resumes where it stopped, and readEvents'
    // loop later handles the new events too.
    std::size_t scanned = from + 1;
    for (;;)
    {
        for (; scanned < events.size(); ++scanned)
        {
            const RawEvent& e = events[scanned];
            if (e.consumed)
                continue;
            if ((e.mask & IN_MOVED_TO) != 0 && e.cookie == cookie)
                return static_cast<int> (scanned);
            if ((e.mask & IN_MOVE_SELF) != 0 && movedFolderWds.count (e.wd) != 0)
                return -1;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        // Once the deadline passes or nothing more arrives, the move counts as leaving the tree.
        if (left.count() <= 0 || ! readMore (events, static_cast<int> (left.count())))
            return -1;
    }
}

void InotifyBackend::readEvents (EventList& out)
{
    std::vector<RawEvent> events;
    // Nothing read means nothing is appended to out.
    if (! readMore (events, 0))
        return;

    Batch batch { out, {} };

    // A folder above a root may have been renamed: the kernel follows the folder, but the paths
    // the listener gets would lead nowhere (or somewhere else).
    for (auto& [id, root] : roots)
    {
        struct stat st {};
        if (! root->gone && root->top != nullptr
            && (::stat (root->absRoot.empty() ? "/" : root->absRoot.c_str(), &st) != 0 || st.st_dev != root->top->dev
                || st.st_ino != root->top->ino))
            rootGone (*root, batch);
    }

    // An index loop, because handling a move may grow events through readMore.
    for (std::size_t i = 0; i < events.size(); ++i)
        if (! events[i].consumed)
            handle (events, i, batch);

    // Missed notices come after all actions of the batch, each root at most once since missed is a
    // set.
    for (const WatchID id : batch.missed)
        pushMissed (out, id);
}

void InotifyBackend::handle (std::vector<RawEvent>& events, std::size_t index, Batch& batch)
{
    if ((events[index].mask & IN_Q_OVERFLOW) != 0)
    {
        resyncAll (batch);
        return;
    }

    // A plain event goes to every live Dir sharing the descriptor, so each root watching the
    // folder reports it.
    if ((events[index].mask & IN_MOVED_FROM) == 0)
    {
        const RawEvent event = events[index];
        for (Dir* d : dirsOf (event.wd))
            if (stillRegistered (d, event.wd))
                handleInDir (*d, event, batch);
        return;
    }

    // The partner is marked consumed so that the main loop skips it. With no partner, to keeps
    // descriptor -1 and targets stays empty.
    const int partner = findMovePartner (events, index);
    const RawEvent from = events[index];
    RawEvent to { -1, 0, 0, {} };
    if (partner >= 0)
    {
        events[static_cast<std::size_t> (partner)].consumed = true;
        to = events[static_cast<std::size_t> (partner)];
    }
    const bool isDir = (from.mask & IN_ISDIR) != 0;
    const auto targets = partner >= 0 ? dirsOf (to.wd) : std::vector<Dir*> {};

    std::set<const Root*> handled;
    // Per root: a destination in the same root gives moveWithin, otherwise the item left that
    // root; roots that watch only the destination get moveIn below.
    for (Dir* d : dirsOf (from.wd))
    {
        if (! stillRegistered (d, from.wd))
            continue;
        handled.insert (d->root);
        Dir* target = nullptr;
        for (Dir* t : targets)
            if (t->root == d->root && stillRegistered (t, to.wd))
                target = t;
        if (target != nullptr)
            moveWithin (*d, *target, from.name, to.name, isDir, batch);
        else
            moveOut (*d, from.name, batch);
    }
    for (Dir* t : targets)
        if (handled.count (t->root) == 0 && stillRegistered (t, to.wd))
            moveIn (*t, to.name, isDir, batch);
}

void InotifyBackend::handleInDir (Dir& dir, const RawEvent& event, Batch& batch)
{
    Root& root = *dir.root;
    const unsigned m = event.mask;

    // The root going away ends the watch. A deleted or ignored subfolder is detached; a
    // subfolder's own IN_MOVE_SELF is skipped, since its parent's move pair already handled it.
    if ((m & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0)
    {
        if (&dir == root.top.get())
            rootGone (root, batch);
        else if ((m & IN_MOVE_SELF) == 0 && dir.parent != nullptr)
            detachChild (*dir.parent, dir.name); // the parent's own event reports the removal
        return;
    }

    const bool isDir = (m & IN_ISDIR) != 0;
    const std::string& name = event.name;

    if ((m & IN_CREATE) != 0)
    {
        // A name already known was reported by the folder's listing or by emitContents, so the
        // CREATE is dropped.
        if (dir.entries.count (name) != 0)
            return; // already seen when the folder was scanned
        dir.entries[name] = isDir;
        pushAction (batch.out, root.id, Actions::Add, dirString (dir), name);
        if (isDir)
            attachNew (dir, name, batch);
    }
    else if ((m & IN_DELETE) != 0)
    {
        const auto it = dir.entries.find (name);
        // Deletes of names never recorded are ignored.
        if (it == dir.entries.end())
            return;
        detachChild (dir, name);
        dir.entries.erase (it);
        pushAction (batch.out, root.id, Actions::Delete, dirString (dir), name);
    }
    else if ((m & IN_CLOSE_WRITE) != 0)
    {
        // A file closed after writing that was never recorded becomes an Add, a known file a
        // Modified, and a name recorded as a folder nothing.
        const auto it = dir.entries.find (name);
        if (it == dir.entries.end())
        {
            dir.entries[name] = false;
            pushAction (batch.out, root.id, Actions::Add, dirString (dir), name);
        }
        else if (! it->second)
        {
            pushAction (batch.out, root.id, Actions::Modified, dirString (dir), name);
        }
    }
    else if ((m & IN_MOVED_TO) != 0)
    {
        // Reaches here only when no IN_MOVED_FROM claimed it, so the item came from outside every
        // watched tree.
        moveIn (dir, name, isDir, batch);
    }
}

void InotifyBackend::moveIn (Dir& dir, const std::string& name, bool isDir, Batch& batch)
{
    // A replaced name gives an Add but no Delete.
    detachChild (dir, name); // a folder that was replaced
    dir.entries[name] = isDir;
    pushAction (batch.out, dir.root->id, Actions::Add, dirString (dir), name);
    if (isDir)
        attachNew (dir, name, batch);
}

void InotifyBackend::moveOut (Dir& dir, const std::string& name, Batch& batch)
{
    const auto it = dir.entries.find (name);
    if (it == dir.entries.end())
        return;
    detachChild (dir, name);
    dir.entries.erase (it);
    pushAction (batch.out, dir.root->id, Actions::Delete, dirString (dir), name);
}

// Both folders belong to one root. An unknown source name is treated as arriving from outside.
void InotifyBackend::moveWithin (Dir& from, Dir& to, const std::string& oldName, const std::string& newName, bool isDir,
                                 Batch& batch)
{
    const auto it = from.entries.find (oldName);
    if (it == from.entries.end())
    {
        moveIn (to, newName, isDir, batch);
        return;
    }
    const bool wasDir = it->second;
    from.entries.erase (it);

    // The subfolder keeps its kernel watches; only its place in the tree changes.
    std::unique_ptr<Dir> child;
    if (const auto c = from.children.find (oldName); c != from.children.end())
    {
        child = std::move (c->second);
        from.children.erase (c);
    }

    // Between different folders the listener sees Delete then Add; inside one folder a single
    // Moved carrying the old name.
    if (&from != &to)
        pushAction (batch.out, from.root->id, Actions::Delete, dirString (from), oldName);

    // Whatever subtree the new name held before is dropped before the moved subtree takes its
    // place.
    detachChild (to, newName); // a folder that was replaced
    to.entries[newName] = wasDir;
    if (child != nullptr)
    {
        child->parent = &to;
        child->name = newName;
        to.children[newName] = std::move (child);
    }

    if (&from == &to)
        pushAction (batch.out, to.root->id, Actions::Moved, dirString (to), newName, oldName);
    else
        pushAction (batch.out, to.root->id, Actions::Add, dirString (to), newName);

    // When the moved folder had no attached subtree (depth limit or a failed watch), attachNew
    // tries to watch it in its new place.
    if (! wasDir)
        return;
    // Listeners may rebuild a moved folder from scratch: tell them what it holds.
    if (const auto c = to.children.find (newName); c != to.children.end())
        emitContents (*c->second, batch.out);
    else
        attachNew (to, newName, batch);
}
} // namespace zdm::watch::detail
