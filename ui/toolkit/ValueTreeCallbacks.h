#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>
#include <vector>

namespace exl
{
// Calls the functions registered per property name whenever that property of the observed
// tree changes. Message thread only. Its tree handle points at it, so it is never copied or
// moved; a callback may destroy it, which ends the dispatch there.
class ValueTreeCallbacks : public juce::ValueTree::Listener
{
public:
    using Callback = std::function<void (juce::var)>;
    using CallbackMap = std::map<juce::Identifier, std::vector<Callback>>;

    explicit ValueTreeCallbacks (juce::ValueTree tree);
    ~ValueTreeCallbacks() override;

    // With callNow, the callback runs once at once with the current value (void when absent).
    void addCallback (const juce::Identifier& property, const Callback& callback, bool callNow);

    const juce::ValueTree& getTree() const noexcept { return tree; }

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

private:
    CallbackMap callbacks;
    juce::ValueTree tree;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ValueTreeCallbacks)
    JUCE_DECLARE_NON_COPYABLE (ValueTreeCallbacks)
    JUCE_DECLARE_NON_MOVEABLE (ValueTreeCallbacks)
};
} // namespace exl
