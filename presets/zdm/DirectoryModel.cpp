#include "presets/zdm/DirectoryModel.h"

#include "presets/zdm/DirectoryScan.h"

#include <unordered_map>

namespace zdm
{
namespace
{
juce::Identifier typeFor (const juce::String& name)
{
    // An identifier cannot be empty; only a file-system root has no name.
    return juce::Identifier (name.isEmpty() ? juce::String ("root") : name);
}

// The child of `parent` for the file `file`. A node that carries a path of another file (the
// root of another model hung below this one) never matches, whatever its type.
juce::ValueTree findChild (const juce::ValueTree& parent, const juce::Identifier& type, const juce::File& file)
{
    for (const auto& child : parent)
    {
        if (child.getType() != type)
            continue;
        if (child.hasProperty (properties::path) && juce::File (child[properties::path].toString()) != file)
            continue;
        return child;
    }
    return {};
}
} // namespace

void DirectoryModel::setRootDirectory (const juce::File& folder, const juce::FileFilter* filter)
{
    if (! root.isValid())
    {
        rootPath = folder.getFullPathName();
        root = juce::ValueTree (typeFor (folder.getFileName()));
    }

    updateNode (root, juce::File (rootPath));
    scan (filter);
}

void DirectoryModel::scan (const juce::FileFilter* filter)
{
    const juce::File rootFolder (rootPath);

    if (filter == nullptr)
        return;

    // Nodes of folders met in this listing; a folder node made here has no other children yet,
    // so its new children are appended without a search.
    std::unordered_map<juce::String, std::pair<juce::ValueTree, bool>> folders;
    folders.emplace (rootPath, std::make_pair (root, false));

    for (const auto& entry : DirectoryScan::list (rootFolder, *filter))
    {
        const auto parentPath = entry.file.getParentDirectory().getFullPathName();
        auto it = folders.find (parentPath);
        auto parent = it != folders.end() ? it->second.first : findNode (entry.file.getParentDirectory(), true);
        const bool parentIsNew = it != folders.end() && it->second.second;

        const auto type = typeFor (entry.file.getFileName());
        auto node = parentIsNew ? juce::ValueTree() : findChild (parent, type, entry.file);
        const bool isNew = ! node.isValid();
        if (isNew)
        {
            node = juce::ValueTree (type);
            parent.appendChild (node, nullptr);
        }
        updateNode (node, entry.file);

        if (entry.isFolder)
            folders[entry.file.getFullPathName()] = std::make_pair (node, isNew);
    }
}

void DirectoryModel::reconcile (const juce::FileFilter* filter)
{
    if (! root.isValid())
        return;

    // The root node stays as its owner made it, also when its folder went away.
    removeVanished (root, juce::File (rootPath));
    scan (filter);
}

void DirectoryModel::removeVanished (juce::ValueTree node, const juce::File& file)
{
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);
        const auto childFile = file.getChildFile (child.getType().toString());
        // Another model's root hung below this one is not ours to look at.
        if (child.hasProperty (properties::path) && juce::File (child[properties::path].toString()) != childFile)
            continue;

        if (! childFile.exists())
            node.removeChild (i, nullptr);
        else
            removeVanished (child, childFile);
    }
}

juce::ValueTree DirectoryModel::findNode (const juce::File& file, bool create)
{
    if (! root.isValid())
        return {};

    const juce::File rootFolder (rootPath);
    juce::Array<juce::File> chain;
    for (auto current = file; current != rootFolder; current = current.getParentDirectory())
    {
        if (current == current.getParentDirectory())
            return {}; // not inside the root folder
        chain.insert (0, current);
    }

    auto node = root;
    for (const auto& step : chain)
    {
        const auto type = typeFor (step.getFileName());
        auto child = findChild (node, type, step);
        if (! child.isValid())
        {
            if (! create)
                return {};
            child = juce::ValueTree (type);
            node.appendChild (child, nullptr);
        }
        node = child;
    }
    return node;
}

void DirectoryModel::updateNode (juce::ValueTree node, juce::File file)
{
    node.setProperty (properties::fileType, file.isDirectory() ? folderNode : otherNode, nullptr);
    for (auto* handler : updateHandlers)
        handler->update (node, file);
}

bool DirectoryModel::isOpen (juce::ValueTree node)
{
    return (int) node[properties::fileType] == folderNode && (bool) node[properties::dirOpen];
}

void DirectoryModel::setOpen (juce::ValueTree node, bool open)
{
    if ((int) node[properties::fileType] == folderNode)
        node.setProperty (properties::dirOpen, open, nullptr);
}

void DirectoryModel::toggleOpen (juce::ValueTree node)
{
    if ((int) node[properties::fileType] == folderNode)
        node.setProperty (properties::dirOpen, ! (bool) node[properties::dirOpen], nullptr);
}

void NameUpdateHandler::update (juce::ValueTree node, juce::File file)
{
    node.setProperty (properties::name, file.getFileNameWithoutExtension(), nullptr);
}

void PathUpdateHandler::update (juce::ValueTree node, juce::File file)
{
    node.setProperty (properties::path, file.getFullPathName(), nullptr);
}
} // namespace zdm
