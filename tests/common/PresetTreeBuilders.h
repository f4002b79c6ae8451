#pragma once

// Small preset trees written out in a test, as the directory model would build them.

#include "presets/zdm/TreeProperties.h"

#include <initializer_list>

namespace quorvel::test::trees
{
inline juce::ValueTree file (const juce::String& name)
{
    juce::ValueTree node (name);
    node.setProperty (zdm::properties::fileType, (int) zdm::otherNode, nullptr);
    return node;
}

inline juce::ValueTree folder (const juce::String& name, bool open, std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree node (name);
    node.setProperty (zdm::properties::fileType, (int) zdm::folderNode, nullptr);
    node.setProperty (zdm::properties::dirOpen, open, nullptr);
    for (auto child : children)
        node.appendChild (child, nullptr);
    return node;
}

// The first node of that name, depth first.
inline juce::ValueTree find (const juce::ValueTree& node, const juce::String& name)
{
    if (node.getType().toString() == name)
        return node;
    for (const auto& child : node)
        if (auto found = find (child, name); found.isValid())
            return found;
    return {};
}
} // namespace quorvel::test::trees
