#pragma once

#include <juce_core/juce_core.h>

#include <string>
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

    // Whether anything below `folder` is kept, by the same rules.
    static bool containsAnyKept (const juce::File& folder, const juce::FileFilter& filter);

    static bool isValidName (const std::string& utf8);

    // Sibling order: case-insensitive first, then byte by byte.
    static bool comesBefore (const std::string& a, const std::string& b);
};
} // namespace zdm
