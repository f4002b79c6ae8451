#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zdm::watch::detail
{
struct ListedEntry
{
    std::string name;
    bool isDir = false; // a real folder; a link to one is not
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

// Entries of one folder without following links, sorted bytewise by name. False when the folder
// cannot be read; entries that vanish while listing are left out.
bool listDirectory (const std::string& path, std::vector<ListedEntry>& entries);

// Deep enough for any real preset tree; also bounds recursion on pathological ones.
constexpr int maxFolderDepth = 64;
} // namespace zdm::watch::detail
