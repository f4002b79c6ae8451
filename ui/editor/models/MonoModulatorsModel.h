#pragma once

#include "parameters/ParameterId.h"
#include "processor/ModulatorValuesAccess.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <functional>

namespace qvl
{
class IComponentData;

// Mirrors the ten mono source values into the tree "QuorvelMonoModulatorsModel" every 16 ms:
// properties "0" (Macro1) .. "9" (Lfo6), doubles in -1..1. Listeners hear only changed values.
class MonoModulatorsModel : private juce::Timer
{
public:
    explicit MonoModulatorsModel (IMonoModulatorValuesAccess& access);
    ~MonoModulatorsModel() override;

    juce::ValueTree getTree() const { return tree; }

    // One pass at once, without waiting for the timer.
    void update();

    static const juce::Identifier& propertyFor (int monoModulator);

    // The mono modulation of one parameter (an LFO rate or scale, a transform X or Y): each
    // source's current value, the parameter's amount from it (-1..1) and their product. The
    // values are current from construction on; onChange runs after every update.
    class Listener : private juce::ValueTree::Listener
    {
    public:
        Listener (IComponentData& data, ParameterId id);
        ~Listener() override;

        std::array<float, numMonoModulators> sourceValues {};
        std::array<float, numMonoModulators> amounts {};
        std::array<float, numMonoModulators> contributions {};
        std::function<void()> onChange;

    private:
        void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property) override;
        void recompute();

        juce::ValueTree monoTree;
        exl::ValueTreeCallbacks parameterCallbacks;

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

private:
    void timerCallback() override { update(); }

    juce::ValueTree tree;
    IMonoModulatorValuesAccess& access;

    JUCE_DECLARE_NON_COPYABLE (MonoModulatorsModel)
};
} // namespace qvl
