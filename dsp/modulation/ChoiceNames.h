#pragma once

#include "parameters/ParameterTextFunctions.h"

#include <cstddef>

namespace qvl
{
// One row of a modulation option table (LFO shapes, sync types, vector-space shapes,
// transform types): the table is the one source of the option's name and choice text.
struct ChoiceName
{
    int id;
    const char* name;
    size_t length;
};

template <size_t N>
juce::StringArray choiceTextsOf (const ChoiceName (&table)[N])
{
    juce::StringArray texts;

    for (const auto& row : table)
        texts.add (makeChoiceText (juce::String (row.name, row.length)));

    return texts;
}
} // namespace qvl
