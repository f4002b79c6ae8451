#pragma once

#include <string>

namespace zdm::watch::detail
{
// Network and FUSE file systems do not report changes made elsewhere (or at all) through inotify.
bool isRemoteFileSystemType (long magic);

bool isOnRemoteFileSystem (const std::string& path);
} // namespace zdm::watch::detail
