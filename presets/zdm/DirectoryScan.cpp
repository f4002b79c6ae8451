/*
 * Lists a folder tree with opendir, readdir and stat into a tree of Node values, then flattens the
 * kept nodes into Entry values. Walk carries the state for one listing: the filter, the limits,
 * the set of folders already entered and a running entry count. In each folder, files are tested
 * by the filter before any subfolder is entered, and a folder counts as kept only when something
 * below it is kept. containsAnyKept runs the same walk with firstOnly set, so it ends at the first
 * kept file.
 */
#include "presets/zdm/DirectoryScan.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace zdm
{
namespace
{
// One entry read from a folder; `descend` says whether the walk may enter it, and `kept` comes
// from the file test for files or from what lies below for folders.
struct Node
{
    std::string name;
    bool isFolder = false;
    bool descend = false;
    bool kept = false;
    std::vector<Node> children;
};

struct Walk
{
    const juce::FileFilter& filter;
    DirectoryScan::Limits limits;
    // Device and inode of each folder already claimed, so a link back to an ancestor, or a second
    // link to the same folder, is not listed again.
    std::set<std::pair<dev_t, ino_t>> visited;
    // Counts every entry read in the whole walk, including names later passed over.
    int entries = 0;
    // Answers only whether anything is kept: the walk ends at the first kept file.
    bool firstOnly = false;
    bool stop = false;

    bool cancelled() const { return limits.cancelled != nullptr && limits.cancelled->load (std::memory_order_relaxed); }

    // Returns whether anything below was kept.
    bool listInto (const std::string& folderPath, int depth, std::vector<Node>& into)
    {
        auto* dir = ::opendir (folderPath.c_str());
        if (dir == nullptr)
            return false;

        while (auto* e = ::readdir (dir))
        {
            if (std::strcmp (e->d_name, ".") == 0 || std::strcmp (e->d_name, "..") == 0)
                continue;
            if (entries >= limits.maximumEntries || cancelled())
            {
                // Once maximumEntries is reached the count never falls, so each later folder's
                // loop also breaks at its first entry; `stop` records only cancellation, which
                // also skips any further descent.
                stop = stop || cancelled();
                break;
            }
            ++entries;

            std::string name (e->d_name);
            if (! DirectoryScan::isValidName (name))
                continue;

            Node node;
            node.name = std::move (name);
            // Links are followed; a dangling one or a loop counts as a file.
            struct stat st {};
            node.isFolder = ::stat ((folderPath + "/" + node.name).c_str(), &st) == 0 && S_ISDIR (st.st_mode);
            // The root's children are at depth 1, so with maximumDepth 32 a folder at depth 32 is
            // recorded but never entered, and so never kept; the visited insert runs only for
            // folders within that depth.
            node.descend = node.isFolder && depth < limits.maximumDepth && visited.insert ({ st.st_dev, st.st_ino }).second;
            into.push_back (std::move (node));
        }
        ::closedir (dir);

        // For example, "apple" sorts before "Banana", "ab" before "ABC", and "Abc" before "abc".
        std::sort (into.begin(), into.end(), [] (const Node& a, const Node& b) {
            return DirectoryScan::comesBefore (a.name, b.name);
        });

        bool any = false;
        // Files first, so that a folder test stops before it descends where it can.
        for (auto& node : into)
        {
            if (node.isFolder)
                continue;
            const auto path = folderPath + "/" + node.name;
            node.kept = filter.isFileSuitable (juce::File (juce::String::fromUTF8 (path.c_str(), (int) path.size())));
            any = any || node.kept;
            if (any && firstOnly)
                return true;
        }
        for (auto& node : into)
        {
            if (stop || (any && firstOnly))
                break;
            if (node.isFolder && node.descend)
                node.kept = listInto (folderPath + "/" + node.name, depth + 1, node.children);
            any = any || node.kept;
        }
        return any;
    }
};

// Writes depth first, so each folder comes before its contents and siblings keep their sorted
// order.
void flatten (const std::vector<Node>& nodes, const juce::File& parent, std::vector<DirectoryScan::Entry>& out)
{
    for (const auto& node : nodes)
    {
        if (! node.kept)
            continue;
        const auto file = parent.getChildFile (juce::String::fromUTF8 (node.name.c_str(), (int) node.name.size()));
        out.push_back ({ file, node.isFolder });
        flatten (node.children, file, out);
    }
}
} // namespace

bool DirectoryScan::isValidName (const std::string& utf8)
{
    return ! utf8.empty() && utf8.find ('\0') == std::string::npos
           && juce::CharPointer_UTF8::isValidString (utf8.c_str(), (int) utf8.size());
}

bool DirectoryScan::comesBefore (std::string_view a, std::string_view b)
{
    // Folds ASCII letters only; bytes of 0x80 and above are compared as they are.
    const auto lower = [] (unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char) (c + 32) : c; };
    const auto n = std::min (a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = lower ((unsigned char) a[i]);
        const auto y = lower ((unsigned char) b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names equal apart from case still get a fixed order: "Abc" comes before "abc" because 'A' is
    // the smaller byte.
    return a < b;
}

std::vector<DirectoryScan::Entry> DirectoryScan::list (const juce::File& folder, const juce::FileFilter& filter, Limits limits)
{
    std::vector<Entry> result;
    const auto root = folder.getFullPathName().toStdString();

    struct stat st {};
    // A missing root, or one that is not a folder, gives an empty listing.
    if (::stat (root.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return result;

    Walk walk { filter, limits, {}, 0 };
    // Claims the root itself, so a link inside it that points back to the root is not entered.
    walk.visited.insert ({ st.st_dev, st.st_ino });
    std::vector<Node> nodes;
    walk.listInto (root, 1, nodes);
    flatten (nodes, folder, result);
    return result;
}

bool DirectoryScan::containsAnyKept (const juce::File& folder, const juce::FileFilter& filter)
{
    const auto root = folder.getFullPathName().toStdString();

    struct stat st {};
    if (::stat (root.c_str(), &st) != 0 || ! S_ISDIR (st.st_mode))
        return false;

    // Default limits, with no cancel flag.
    Walk walk { filter, {}, {}, 0 };
    walk.firstOnly = true;
    walk.visited.insert ({ st.st_dev, st.st_ino });
    std::vector<Node> nodes;
    // A kept file found at any depth returns true up the chain, and each enclosing folder's loop
    // then breaks on `any && firstOnly`.
    return walk.listInto (root, 1, nodes);
}
} // namespace zdm
