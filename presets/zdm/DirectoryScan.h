#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace zdm
{
// A listing of a folder tree that a hostile or broken folder cannot hang or exhaust: every
// real folder is listed once (links to folders are followed, cycles are not), the depth and the
// number of entries are bounded, and names that are not valid UTF-8 are passed over.
struct DirectoryScan
{
    struct Limits
    {
        int maximumDepth = 32;
        int maximumEntries = 100000;
        // Set from another thread to end a listing early; what was found so far is returned.
        const std::atomic<bool>* cancelled = nullptr;
    };

    struct Entry
    {
        juce::File file;
        bool isFolder = false;
    };

    // What lies below `folder` that the filter keeps: files that its file test accepts and
    // folders with something kept below them. Each folder comes before its contents; siblings
    // are sorted by name, ignoring letter case first, then byte by byte.
    static std::vector<Entry> list (const juce::File& folder, const juce::FileFilter& filter, Limits limits);
    static std::vector<Entry> list (const juce::File& folder, const juce::FileFilter& filter) { return list (folder, filter, Limits {}); }

    // Whether anything below `folder` is kept, by the same rules; stops at the first kept file.
    static bool containsAnyKept (const juce::File& folder, const juce::FileFilter& filter);

    static bool isValidName (const std::string& utf8);

    // Sibling order: case-insensitive first, then byte by byte.
    static bool comesBefore (std::string_view a, std::string_view b);
};
} // namespace zdm
