/*
 * Bounded, non-blocking reading of regular preset files, and replacement of a preset file through
 * a hidden sibling. writeSafely creates the sibling exclusively, fills it through the given
 * WriteFunction (writeAll by default), syncs and closes it, and only then renames it over the
 * target, so the target is either the old file or the new one whole.
 */
#include "presets/PresetFiles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl
{
bool PresetFiles::readRegularFile (const juce::File& file, juce::MemoryBlock& destination, size_t maximumBytes)
{
    destination.reset();

    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;

    struct stat st {};
    // Type and size are checked on the open descriptor, not the path, so they describe the file
    // actually read.
    bool ok = ::fstat (fd, &st) == 0 && S_ISREG (st.st_mode) && (size_t) st.st_size <= maximumBytes;

    if (ok)
    {
        // The size seen may be stale: read up to one byte more than allowed to notice growth.
        destination.setSize ((size_t) st.st_size + 1);
        size_t total = 0;
        while (total < destination.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (destination.getData()) + total, destination.getSize() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            total += (size_t) n;
            if (total > maximumBytes)
            {
                ok = false;
                break;
            }
            // A full buffer doubles but never past one byte over the limit: with a 10-byte limit
            // and a stat size of 2 it goes 3, 6, 11, and an eleventh byte fails the read.
            if (total == destination.getSize() && total <= maximumBytes)
                destination.ensureSize (std::min (total * 2, maximumBytes + 1));
        }
        if (ok)
            destination.setSize (total);
    }

    ::close (fd);
    if (! ok)
        destination.reset();
    return ok;
}

bool PresetFiles::writeAll (int descriptor, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto n = ::write (descriptor, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so a descriptor that stops taking data cannot
        // spin this loop.
        if (n <= 0)
            return false;
        bytes += n;
        size -= (size_t) n;
    }
    return true;
}

juce::File PresetFiles::partialFileFor (const juce::File& target)
{
    // For Bass.quorvel this gives .Bass.quorvel.partial, whose extension .partial the preset
    // filter does not accept.
    return target.getSiblingFile ("." + target.getFileName() + ".partial");
}

bool PresetFiles::writeSafely (const juce::File& target, const juce::MemoryBlock& data, const WriteFunction& write)
{
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    const auto partial = partialFileFor (target);
    const auto partialPath = partial.getFullPathName().toStdString();

    // A leftover of an earlier attempt goes; whatever sits at that name is never followed.
    ::unlink (partialPath.c_str());
    const int fd = ::open (partialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;

    bool ok = write (fd, data.getData(), data.getSize());
    // fsync and close run even after a failed write, so the descriptor is always closed; a failed
    // sync or close still fails the save, as close can report write errors late.
    ok = ::fsync (fd) == 0 && ok;
    ok = ::close (fd) == 0 && ok;
    ok = ok && ::rename (partialPath.c_str(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (partialPath.c_str());
        return false;
    }

    // The rename itself reaches the disk with the folder.
    const int dirFd = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The result here does not change the return value: the target already holds the new data.
    if (dirFd >= 0)
    {
        ::fsync (dirFd);
        ::close (dirFd);
    }
    return true;
}
} // namespace qvl
