#pragma once

#include "presets/zdm/TreeProperties.h"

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

    DirectoryModel() = default;

    // Makes the root node on the first call, then adds a node for every entry that the filter
    // keeps (the filter is used during the call only).
    void setRootDirectory (const juce::File& folder, const juce::FileFilter* filter);

    // Looks at the disk again: removes nodes whose files are gone, adds what is missing.
    void reconcile (const juce::FileFilter* filter);

    // The node of a file inside the root folder (or of the root folder itself), made with every
    // missing node on its way when `create` is set; invalid otherwise, or for a file outside.
    juce::ValueTree findNode (const juce::File& file, bool create);

    void updateNode (juce::ValueTree node, juce::File file);
    void addUpdateHandler (IUpdateHandler* handler) { updateHandlers.push_back (handler); }

    const juce::String& getRootPath() const noexcept { return rootPath; }
    juce::ValueTree getRoot() const { return root; }
    const std::vector<IUpdateHandler*>& getUpdateHandlers() const noexcept { return updateHandlers; }

    static bool isOpen (juce::ValueTree node);
    static void setOpen (juce::ValueTree node, bool open);
    static void toggleOpen (juce::ValueTree node);

private:
    void scan (const juce::FileFilter* filter);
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
