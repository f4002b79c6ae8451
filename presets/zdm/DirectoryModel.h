#pragma once

#include "presets/zdm/DirectoryScan.h"
#include "presets/zdm/TreeProperties.h"

#include <chrono>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zdm
{
// Mirrors one folder, with everything below it, as a value tree of folder and file nodes
// whose properties a list of update handlers fills in. Message thread only.
class DirectoryModel
{
public:
    class IUpdateHandler
    {
    public:
        virtual ~IUpdateHandler() = default;
        virtual void update (juce::ValueTree node, juce::File file) = 0;
        // The disk reports that the file changed.
        virtual void fileModified (juce::ValueTree, juce::File) {}
    };

    // Brings a listing of the root folder (as DirectoryScan gives it) into the tree a piece at a
    // time, so that a large folder never holds the caller's thread for long.
    class ListingMerge
    {
    public:
        // With `removeUnlisted`, nodes whose files the listing does not hold go at the end.
        ListingMerge (DirectoryModel& model, std::vector<DirectoryScan::Entry> entries, bool removeUnlisted);

        // Applies entries until the deadline has passed or `keepGoing` says no (asked after each
        // entry: a listener of the tree may delete the model); true once everything is applied.
        bool applyUntil (std::chrono::steady_clock::time_point deadline, const std::function<bool()>& keepGoing = {});

    private:
        void removeUnlistedBelow (juce::ValueTree node, const juce::File& folder);

        DirectoryModel& model;
        std::vector<DirectoryScan::Entry> entries;
        size_t next = 0;
        bool removeUnlisted;
        // Folder nodes met so far; a folder node made here has no other children yet, so its new
        // children come sorted from the listing and are appended without a search.
        std::unordered_map<juce::String, std::pair<juce::ValueTree, bool>> folders;
        std::unordered_set<juce::String> listed;
    };

    DirectoryModel() = default;

    // Makes the root node on the first call, then adds a node for every entry that the filter
    // keeps (the filter is used during the call only). Without a filter the root is only made.
    void setRootDirectory (const juce::File& folder, const juce::FileFilter* filter);

    // Looks at the disk again: removes nodes whose files are gone, adds what is missing.
    void reconcile (const juce::FileFilter* filter);

    // The node of a file inside the root folder (or of the root folder itself), made with every
    // missing node on its way when `create` is set; invalid otherwise, or for a file outside.
    juce::ValueTree findNode (const juce::File& file, bool create);

    void updateNode (juce::ValueTree node, juce::File file);
    // The same, for a caller that has just looked whether the file is a folder.
    void updateNode (juce::ValueTree node, juce::File file, bool isFolder);
    void addUpdateHandler (IUpdateHandler* handler) { updateHandlers.push_back (handler); }

    const juce::String& getRootPath() const noexcept { return rootPath; }
    juce::ValueTree getRoot() const { return root; }
    const std::vector<IUpdateHandler*>& getUpdateHandlers() const noexcept { return updateHandlers; }

    // Where a new child named `name` goes among the children of `parent` (the folder `folder`):
    // siblings keep the order a scan lists them in, and another model's root hung below stays
    // where it is.
    static int sortedIndex (const juce::ValueTree& parent, const juce::File& folder, const juce::String& name);

    static bool isOpen (juce::ValueTree node);
    static void setOpen (juce::ValueTree node, bool open);
    static void toggleOpen (juce::ValueTree node);

private:
    void removeVanished (juce::ValueTree node, const juce::File& file);

    juce::String rootPath;
    juce::ValueTree root;
    std::vector<IUpdateHandler*> updateHandlers;

    JUCE_DECLARE_NON_COPYABLE (DirectoryModel)
};

// "name": the file name without its extension.
class NameUpdateHandler : public DirectoryModel::IUpdateHandler
{
public:
    void update (juce::ValueTree node, juce::File file) override;
};

// "path": the full path.
class PathUpdateHandler : public DirectoryModel::IUpdateHandler
{
public:
    void update (juce::ValueTree node, juce::File file) override;
};
} // namespace zdm
