/*
 * Reads one folder's entries through a descriptor opened on it, stats each relative to that
 * descriptor without following links, and returns them sorted by name.
 */
#include "presets/zdm/watch/DirectoryListing.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zdm::watch::detail
{
bool listDirectory (const std::string& path, std::vector<ListedEntry>& entries)
{
    entries.clear();
    // O_NONBLOCK: never hang on a FIFO that replaced the folder; O_DIRECTORY refuses it anyway.
    const int fd = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;

    // On failure the descriptor is still ours to close; on success closedir closes it.
    DIR* dir = ::fdopendir (fd);
    if (dir == nullptr)
    {
        ::close (fd);
        return false;
    }

    while (const dirent* d = ::readdir (dir))
    {
        if (std::strcmp (d->d_name, ".") == 0 || std::strcmp (d->d_name, "..") == 0)
            continue;

        struct stat st {};
        // Relative to the opened folder, so each entry is looked up in the folder that was listed
        // even if the path now names another; an entry gone by now fails and is skipped.
        if (::fstatat (fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        ListedEntry e;
        e.name = d->d_name;
        e.isDir = S_ISDIR (st.st_mode);
        e.dev = st.st_dev;
        e.ino = st.st_ino;
        e.size = static_cast<std::int64_t> (st.st_size);
        // Seconds and nanoseconds in one count: 2 s and 5 ns give 2000000005.
        e.mtimeNs = static_cast<std::int64_t> (st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        entries.push_back (std::move (e));
    }
    ::closedir (dir);

    // std::string compares by char_traits, as memcmp does, so the order is by bytes and not by
    // locale.
    std::sort (entries.begin(), entries.end(), [] (const ListedEntry& a, const ListedEntry& b) { return a.name < b.name; });
    return true;
}
} // namespace zdm::watch::detail
