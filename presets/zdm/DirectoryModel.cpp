/*
 * Mirrors a folder on disk as a ValueTree in which each node's type is its file's name and a
 * folder node's children are kept sorted by DirectoryScan::comesBefore. Every node written gets
 * its fileType, then whatever the update handlers add, such as name and path. Lookups and inserts
 * binary-search a folder's own children, leaving out foreign nodes at either end, whose path names
 * another file. setRootDirectory and reconcile apply a full listing in one go. ListingMerge can
 * also apply a listing in deadline-bounded slices and, when asked, remove nodes the listing
 * lacked, while removeVanished drops nodes whose files are gone.
 */
#include "presets/zdm/DirectoryModel.h"

namespace zdm
{
namespace
{
juce::Identifier typeFor (const juce::String& name)
{
    // An identifier cannot be empty; only a file-system root has no name.
    return juce::Identifier (name.isEmpty() ? juce::String ("root") : name);
}

std::string_view nameOf (const juce::ValueTree& node)
{
    // The pooled text of the identifier outlives the node's use here.
    return node.getType().getCharPointer().getAddress();
}

// A node that carries a path of another file: the root of another model hung below this one.
bool isForeign (const juce::ValueTree& child, const juce::File& folder)
{
    // A node without a path property is always one of this model's own.
    const auto* path = child.getPropertyPointer (properties::path);
    if (path == nullptr)
        return false;
    // The path as this model writes it first: cheap, and true for all but the odd spelling.
    const auto& folderPath = folder.getFullPathName();
    const auto text = path->toString();
    const auto type = child.getType().toString();
    // Exact text match: folder "/p/User" with type "Bass.x" passes only for "/p/User/Bass.x",
    // whose length is 7 + 1 + 6. Any other spelling falls through to a File comparison.
    if (text.length() == folderPath.length() + 1 + type.length() && text.startsWith (folderPath) && text.endsWith (type)
        && text[folderPath.length()] == juce::File::getSeparatorChar())
        return false;
    return juce::File (text) != folder.getChildFile (type);
}

// The range of a folder node's own children, which are sorted; another model's root may sit
// before or after them.
std::pair<int, int> ownRange (const juce::ValueTree& parent, const juce::File& folder)
{
    // Trailing ones first: a foreign root alone among no own children stays after them.
    int first = 0, last = parent.getNumChildren();
    while (last > first && isForeign (parent.getChild (last - 1), folder))
        --last;
    while (first < last && isForeign (parent.getChild (first), folder))
        ++first;
    return { first, last };
}

int lowerBound (const juce::ValueTree& parent, std::pair<int, int> range, std::string_view name)
{
    // This returns the first index in the range whose name does not come before `name`, or the
    // range's end. For children [a, c, e] and "d": middle 1 ('c' comes before) gives first 2,
    // middle 2 ('e' doesn't) gives last 2, so the result is 2.
    auto [first, last] = range;
    while (first < last)
    {
        const auto middle = first + (last - first) / 2;
        if (DirectoryScan::comesBefore (nameOf (parent.getChild (middle)), name))
            first = middle + 1;
        else
            last = middle;
    }
    return first;
}

// The child of `parent` (the folder `folder`) for the file `file`. Children are sorted by name,
// so the search halves; a node that carries a path of another file never matches.
juce::ValueTree findChild (const juce::ValueTree& parent, const juce::File& folder, const juce::Identifier& type, const juce::File& file)
{
    const auto name = type.toString().toStdString();
    const auto index = lowerBound (parent, ownRange (parent, folder), name);
    // In a sorted range the lower bound is the only candidate. The index may fall on a foreign
    // node or past the end; the type and path checks reject both.
    auto child = parent.getChild (index);
    if (! child.isValid() || child.getType() != type)
        return {};
    if (const auto* path = child.getPropertyPointer (properties::path); path != nullptr && path->toString() != file.getFullPathName()
                                                                              && juce::File (path->toString()) != file)
        return {};
    return child;
}

juce::ValueTree insertChild (juce::ValueTree& parent, const juce::File& folder, const juce::Identifier& type)
{
    // The new node carries only its type; no properties are set here.
    juce::ValueTree child (type);
    parent.addChild (child, DirectoryModel::sortedIndex (parent, folder, type.toString()), nullptr);
    return child;
}
} // namespace

int DirectoryModel::sortedIndex (const juce::ValueTree& parent, const juce::File& folder, const juce::String& name)
{
    return lowerBound (parent, ownRange (parent, folder), name.toStdString());
}

void DirectoryModel::setRootDirectory (const juce::File& folder, const juce::FileFilter* filter)
{
    // Only the first call fixes rootPath and the root node; later calls ignore `folder` and
    // refresh the first folder. Without a filter, only the root node is refreshed.
    if (! root.isValid())
    {
        rootPath = folder.getFullPathName();
        root = juce::ValueTree (typeFor (folder.getFileName()));
    }

    updateNode (root, juce::File (rootPath));
    if (filter != nullptr)
        ListingMerge (*this, DirectoryScan::list (juce::File (rootPath), *filter), false).applyUntil (std::chrono::steady_clock::time_point::max());
}

DirectoryModel::ListingMerge::ListingMerge (DirectoryModel& modelIn, std::vector<DirectoryScan::Entry> entriesIn, bool removeUnlistedIn)
    : model (modelIn), entries (std::move (entriesIn)), removeUnlisted (removeUnlistedIn)
{
    // The root is marked as not new, so its children are found by search.
    folders.emplace (model.rootPath, std::make_pair (model.root, false));
}

bool DirectoryModel::ListingMerge::applyUntil (std::chrono::steady_clock::time_point deadline, const std::function<bool()>& keepGoing)
{
    // true means the merge is finished; false means it stopped on the deadline or on keepGoing,
    // and `next` keeps its place so a later call resumes there.
    if (! model.root.isValid())
        return true;

    while (next < entries.size())
    {
        // The clock is read every few entries: an entry costs microseconds.
        if ((next & 15) == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;

        const auto& entry = entries[next++];
        const auto folder = entry.file.getParentDirectory();
        auto it = folders.find (folder.getFullPathName());
        // Folders met earlier in this listing come from the map; any other parent is found, or
        // created, by walking from the root.
        auto parent = it != folders.end() ? it->second.first : model.findNode (folder, true);
        const bool parentIsNew = it != folders.end() && it->second.second;

        const auto type = typeFor (entry.file.getFileName());
        auto node = parentIsNew ? juce::ValueTree() : findChild (parent, folder, type, entry.file);
        const bool isNew = ! node.isValid();
        if (isNew)
        {
            node = juce::ValueTree (type);
            // A folder created in this merge had no children, so its entries are appended without
            // a search; they stay sorted only if the listing gives them in sorted order.
            if (parentIsNew)
                parent.appendChild (node, nullptr);
            else
                parent.addChild (node, sortedIndex (parent, folder, type.toString()), nullptr);
        }
        model.updateNode (node, entry.file, entry.isFolder);
        if (keepGoing && ! keepGoing())
            return false;

        if (removeUnlisted)
            listed.insert (entry.file.getFullPathName());
        if (entry.isFolder)
            folders[entry.file.getFullPathName()] = std::make_pair (node, isNew);
    }

    if (removeUnlisted)
    {
        // Removal runs once, after the last entry; clearing the flag keeps a repeated call from
        // walking the tree again.
        removeUnlisted = false;
        removeUnlistedBelow (model.root, juce::File (model.rootPath));
    }
    return true;
}

void DirectoryModel::ListingMerge::removeUnlistedBelow (juce::ValueTree node, const juce::File& folder)
{
    // Walking backwards keeps the indices still to be visited valid as children are removed.
    // Foreign nodes are left alone, and listed folders are checked below.
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);
        if (isForeign (child, folder))
            continue;
        const auto childFile = folder.getChildFile (child.getType().toString());
        if (listed.count (childFile.getFullPathName()) == 0)
            node.removeChild (i, nullptr);
        else
            removeUnlistedBelow (child, childFile);
    }
}

void DirectoryModel::reconcile (const juce::FileFilter* filter)
{
    if (! root.isValid())
        return;

    // The root node stays as its owner made it, also when its folder went away.
    removeVanished (root, juce::File (rootPath));
    if (filter != nullptr)
        ListingMerge (*this, DirectoryScan::list (juce::File (rootPath), *filter), false).applyUntil (std::chrono::steady_clock::time_point::max());
}

void DirectoryModel::removeVanished (juce::ValueTree node, const juce::File& file)
{
    // Backwards for the same reason as above; a missing file's node goes with its whole subtree.
    for (int i = node.getNumChildren(); --i >= 0;)
    {
        auto child = node.getChild (i);
        const auto childFile = file.getChildFile (child.getType().toString());
        // Another model's root hung below this one is not ours to look at.
        if (isForeign (child, file))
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
    // The chain runs from just below the root down to the file: root /p with file /p/A/b.x gives
    // [/p/A, /p/A/b.x], and the file equal to the root gives the root node itself.
    for (auto current = file; current != rootFolder; current = current.getParentDirectory())
    {
        // Reaching a file-system root, which is its own parent, without meeting rootFolder means
        // the file lies outside this model.
        if (current == current.getParentDirectory())
            return {}; // not inside the root folder
        chain.insert (0, current);
    }

    auto node = root;
    auto folder = rootFolder;
    for (const auto& step : chain)
    {
        const auto type = typeFor (step.getFileName());
        auto child = findChild (node, folder, type, step);
        if (! child.isValid())
        {
            // Without create, the first missing step ends the search; with it, missing steps are
            // inserted in sorted place as bare nodes.
            if (! create)
                return {};
            child = insertChild (node, folder, type);
        }
        node = child;
        folder = step;
    }
    return node;
}

void DirectoryModel::updateNode (juce::ValueTree node, juce::File file)
{
    // This overload asks the disk; the listing passes the scan's own folder flag instead.
    updateNode (node, file, file.isDirectory());
}

void DirectoryModel::updateNode (juce::ValueTree node, juce::File file, bool isFolder)
{
    // fileType is set before the handlers run, and they then run in their list's order.
    node.setProperty (properties::fileType, isFolder ? folderNode : otherNode, nullptr);
    for (auto* handler : updateHandlers)
        handler->update (node, file);
}

bool DirectoryModel::isOpen (juce::ValueTree node)
{
    // A non-folder is never open, even when it carries dirOpen.
    return (int) node[properties::fileType] == folderNode && (bool) node[properties::dirOpen];
}

void DirectoryModel::setOpen (juce::ValueTree node, bool open)
{
    if ((int) node[properties::fileType] == folderNode)
        node.setProperty (properties::dirOpen, open, nullptr);
}

void DirectoryModel::toggleOpen (juce::ValueTree node)
{
    // An absent dirOpen reads as false, so the first toggle opens; non-folder nodes are left
    // untouched.
    if ((int) node[properties::fileType] == folderNode)
        node.setProperty (properties::dirOpen, ! (bool) node[properties::dirOpen], nullptr);
}

void NameUpdateHandler::update (juce::ValueTree node, juce::File file)
{
    // "Bass.x" becomes "Bass".
    node.setProperty (properties::name, file.getFileNameWithoutExtension(), nullptr);
}

void PathUpdateHandler::update (juce::ValueTree node, juce::File file)
{
    node.setProperty (properties::path, file.getFullPathName(), nullptr);
}
} // namespace zdm
