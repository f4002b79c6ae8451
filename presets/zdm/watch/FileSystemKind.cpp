#include "presets/zdm/watch/FileSystemKind.h"

#include <sys/vfs.h>

namespace zdm::watch::detail
{
bool isRemoteFileSystemType (long magic)
{
    switch (static_cast<unsigned long> (magic) & 0xffffffffUL)
    {
        case 0x6969UL:     // NFS
        case 0x517bUL:     // SMB
        case 0xff534d42UL: // CIFS
        case 0xfe534d42UL: // SMB2
        case 0x65735546UL: // FUSE (sshfs, rclone, gvfs, ...)
        case 0x564cUL:     // NCP
        case 0x73757245UL: // Coda
        case 0x5346414fUL: // AFS
        case 0x6b414653UL: // kAFS
        case 0x00c36400UL: // Ceph
        case 0x01021997UL: // 9p
        case 0x01161970UL: // GFS2
        case 0x7461636fUL: // OCFS2
        case 0x0bd00bd0UL: // Lustre
        case 0x47504653UL: // GPFS
        case 0x786f4256UL: // VirtualBox vboxsf
            return true;
        default:
            return false;
    }
}

bool isOnRemoteFileSystem (const std::string& path)
{
    struct statfs fs {};
    if (::statfs (path.c_str(), &fs) != 0)
        return false;
    return isRemoteFileSystemType (static_cast<long> (fs.f_type));
}
} // namespace zdm::watch::detail
