#pragma once

#include "parameters/Parameter.h"

#include <vector>

namespace exl
{
// Mirrors the normalised value of every added parameter into one tree every 16 ms, one double
// property per parameter identifier, written only when the value changed. It only polls: the
// parameters' own listeners may be called on the audio thread, and trees are touched on the
// message thread alone.
class ParameterValuesModel : private juce::Timer
{
public:
    ParameterValuesModel();
    ~ParameterValuesModel() override;

    void addParameter (Parameter& parameter);

    // One mirror pass at once, as the timer runs it.
    void mirrorValues();

    juce::ValueTree getTree() const { return tree; }

private:
    void timerCallback() override { mirrorValues(); }

    struct Entry
    {
        Parameter* parameter;
        float last;
    };

    std::vector<Entry> entries;
    juce::ValueTree tree;
};
} // namespace exl
