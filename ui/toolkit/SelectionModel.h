#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace exl
{
// Told of every option below a list that gets "SelectionModel_Selected" set to true.
class SelectionModelListener
{
public:
    explicit SelectionModelListener (juce::ValueTree list);
    virtual ~SelectionModelListener();

    virtual void selectionChanged (juce::ValueTree selectedChild) = 0;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SelectionModelListener)
};

// Keeps a single selection among the options of a list: views set
// "SelectionModel_RequestSelection" on an option, and this model alone moves
// "SelectionModel_Selected" to it.
class SelectionModel
{
public:
    explicit SelectionModel (juce::ValueTree list);
    ~SelectionModel();

    // An invalid option is ignored.
    void requestSelection (juce::ValueTree option);

    juce::ValueTree getSelected() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SelectionModel)
};
} // namespace exl
