#pragma once

#include "dsp/modulation/ModulatorIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace qvl
{
class IComponentData;

// The switchboard of shown modulations: one bool property per source name ("Macro1" ..
// "Lfo6", "VectorSpace1X" .. "VectorSpace3Y"), true while that source's modulations are shown.
class ModulationsModel : private juce::ValueTree::Listener
{
public:
    ModulationsModel();
    ~ModulationsModel() override;

    juce::ValueTree getTree() const { return tree; }

    // Ids outside 0..9 and 0..5 are ignored.
    static void setMonoModulatorShown (juce::ValueTree& modulationsTree, MonoModulatorId id, bool shown);
    static void setPolyModulatorShown (juce::ValueTree& modulationsTree, PolyModulatorId id, bool shown);
    static void setMonoModulatorShown (juce::ValueTree& modulationsTree, int id, bool shown);
    static void setPolyModulatorShown (juce::ValueTree& modulationsTree, int id, bool shown);

    // Follows the tree for a component: the flags hold the tree's values from construction on,
    // and onChange runs after each change of a source's property.
    class State : private juce::ValueTree::Listener
    {
    public:
        explicit State (juce::ValueTree modulationsTree);
        ~State() override;

        bool isShown (MonoModulatorId id) const noexcept { return monoShown[(size_t) id]; }
        bool isShown (PolyModulatorId id) const noexcept { return polyShown[(size_t) id]; }

        std::function<void()> onChange;
        std::array<bool, numMonoModulators> monoShown {};
        std::array<bool, numPolyModulators> polyShown {};

    private:
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;

        juce::ValueTree tree;

        JUCE_DECLARE_NON_COPYABLE (State)
    };

    // Shows the flagged sources while the pointer is over the component it listens to. The
    // owner adds it to its component and removes it (or outlives the listener).
    class MouseListener : public juce::MouseListener
    {
    public:
        explicit MouseListener (juce::ValueTree modulationsTree);
        MouseListener (juce::ValueTree modulationsTree, MonoModulatorId source);
        // The source named by the identifier's group part (byGroup) or by its source part.
        MouseListener (IComponentData& data, const juce::Identifier& parameterId, bool byGroup);
        MouseListener (IComponentData& data, int polySource);
        ~MouseListener() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

        std::array<bool, numMonoModulators> monoSources {};
        std::array<bool, numPolyModulators> polySources {};

    private:
        void switchOff();

        juce::ValueTree tree;
        // What the last enter switched on, so that the exit switches off exactly that.
        std::array<bool, numMonoModulators> monoSwitchedOn {};
        std::array<bool, numPolyModulators> polySwitchedOn {};
        bool entered = false;

        JUCE_DECLARE_NON_COPYABLE (MouseListener)
    };

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (ModulationsModel)
};
} // namespace qvl
