/*
 * Supplies one fixed table of pairs, each a parameter identifier and the host name shown for it,
 * built once and shared by every caller.
 */
#pragma once

// The host names of the public parameters whose modules name none: the display names of
// their identifiers. Plain C++, so that harnesses without JUCE can use it.

#include <utility>
#include <vector>

namespace quorvel::test
{
// The table is a function-local static, so it is built on the first call only; since C++11 that
// first build is thread-safe. The returned reference stays valid for the rest of the program. Both
// strings of each pair are string literals with static storage, so callers may keep the raw
// pointers.
inline const std::vector<std::pair<const char*, const char*>>& namesFromIdentifiers()
{
    // Each name is made from its identifier by one rule: an underscore becomes a space, each
    // capitalised word is split off, and a trailing number is split off too. For example,
    // "Enable_VectorSpace1Transform1" becomes "Enable Vector Space 1 Transform 1". The 49 entries
    // are listed by kind, not sorted, so a lookup must scan them in order. Nothing here rejects a
    // duplicate identifier.
    static const std::vector<std::pair<const char*, const char*>> names {
        { "Mix", "Mix" },
        { "ProcessorType1", "Processor Type 1" },
        { "ProcessorType2", "Processor Type 2" },
        { "ProcessorType3", "Processor Type 3" },
        { "Enable_Lfo1", "Enable Lfo 1" },
        { "Enable_Lfo2", "Enable Lfo 2" },
        { "Enable_Lfo3", "Enable Lfo 3" },
        { "Enable_Lfo4", "Enable Lfo 4" },
        { "Enable_Lfo5", "Enable Lfo 5" },
        { "Enable_Lfo6", "Enable Lfo 6" },
        { "Enable_VectorSpace1Transform1", "Enable Vector Space 1 Transform 1" },
        { "Enable_VectorSpace1Transform2", "Enable Vector Space 1 Transform 2" },
        { "Enable_VectorSpace1Transform3", "Enable Vector Space 1 Transform 3" },
        { "Enable_VectorSpace1Transform4", "Enable Vector Space 1 Transform 4" },
        { "Enable_VectorSpace2Transform1", "Enable Vector Space 2 Transform 1" },
        { "Enable_VectorSpace2Transform2", "Enable Vector Space 2 Transform 2" },
        { "Enable_VectorSpace2Transform3", "Enable Vector Space 2 Transform 3" },
        { "Enable_VectorSpace2Transform4", "Enable Vector Space 2 Transform 4" },
        { "Enable_VectorSpace3Transform1", "Enable Vector Space 3 Transform 1" },
        { "Enable_VectorSpace3Transform2", "Enable Vector Space 3 Transform 2" },
        { "Enable_VectorSpace3Transform3", "Enable Vector Space 3 Transform 3" },
        { "Enable_VectorSpace3Transform4", "Enable Vector Space 3 Transform 4" },
        { "Shape_Lfo1", "Shape Lfo 1" },
        { "Shape_Lfo2", "Shape Lfo 2" },
        { "Shape_Lfo3", "Shape Lfo 3" },
        { "Shape_Lfo4", "Shape Lfo 4" },
        { "Shape_Lfo5", "Shape Lfo 5" },
        { "Shape_Lfo6", "Shape Lfo 6" },
        { "SyncType_Lfo1", "Sync Type Lfo 1" },
        { "SyncType_Lfo2", "Sync Type Lfo 2" },
        { "SyncType_Lfo3", "Sync Type Lfo 3" },
        { "SyncType_Lfo4", "Sync Type Lfo 4" },
        { "SyncType_Lfo5", "Sync Type Lfo 5" },
        { "SyncType_Lfo6", "Sync Type Lfo 6" },
        { "Shape_VectorSpace1", "Shape Vector Space 1" },
        { "Shape_VectorSpace2", "Shape Vector Space 2" },
        { "Shape_VectorSpace3", "Shape Vector Space 3" },
        { "Type_VectorSpace1Transform1", "Type Vector Space 1 Transform 1" },
        { "Type_VectorSpace1Transform2", "Type Vector Space 1 Transform 2" },
        { "Type_VectorSpace1Transform3", "Type Vector Space 1 Transform 3" },
        { "Type_VectorSpace1Transform4", "Type Vector Space 1 Transform 4" },
        { "Type_VectorSpace2Transform1", "Type Vector Space 2 Transform 1" },
        { "Type_VectorSpace2Transform2", "Type Vector Space 2 Transform 2" },
        { "Type_VectorSpace2Transform3", "Type Vector Space 2 Transform 3" },
        { "Type_VectorSpace2Transform4", "Type Vector Space 2 Transform 4" },
        { "Type_VectorSpace3Transform1", "Type Vector Space 3 Transform 1" },
        { "Type_VectorSpace3Transform2", "Type Vector Space 3 Transform 2" },
        { "Type_VectorSpace3Transform3", "Type Vector Space 3 Transform 3" },
        { "Type_VectorSpace3Transform4", "Type Vector Space 3 Transform 4" },
    };
    // Returning a const reference hands out the one shared vector without copying it. Callers
    // cannot change it.
    return names;
}
} // namespace quorvel::test
