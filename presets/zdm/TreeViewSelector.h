#pragma once

#include "presets/zdm/SelectionModel.h"

namespace zdm
{
// Moves the selection of a directory tree one visible row up or down, by selection requests only.
// Its current node follows every selection made in the tree. Message thread only.
class TreeViewSelector
{
public:
    TreeViewSelector();
    ~TreeViewSelector();

    void setValueTree (juce::ValueTree tree);

    // Each step ends with at most one selection request.
    void selectPrevious();
    void selectNext();
    void selectCurrent();

    // Key handling moves this node before calling selectCurrent.
    juce::ValueTree& currentNode();

    static bool moveToSibling (juce::ValueTree& node, int delta);

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (TreeViewSelector)
};
} // namespace zdm
