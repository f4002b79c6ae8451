#include "ui/toolkit/ValueTreeCallbacks.h"

namespace exl
{
ValueTreeCallbacks::ValueTreeCallbacks (juce::ValueTree treeToObserve)
    : tree (std::move (treeToObserve))
{
    tree.addListener (this);
}

ValueTreeCallbacks::~ValueTreeCallbacks()
{
    tree.removeListener (this);
}

void ValueTreeCallbacks::addCallback (const juce::Identifier& property, const Callback& callback, bool callNow)
{
    callbacks[property].push_back (callback);

    if (callNow)
        callback (tree[property]);
}

void ValueTreeCallbacks::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // A descendant of another type is a different thing that happens to share a property name.
    if (changedTree.getType() != tree.getType())
        return;

    const auto found = callbacks.find (property);
    if (found == callbacks.end())
        return;

    const auto value = tree[property];
    const juce::WeakReference<ValueTreeCallbacks> self (this);

    // By index, on a copy of each function: a callback may register more callbacks, which can
    // move the list, or destroy this object, which ends the dispatch.
    for (size_t i = 0; i < found->second.size(); ++i)
    {
        const auto callback = found->second[i];
        callback (value);

        if (self == nullptr)
            return;
    }
}
} // namespace exl
