/*
 * Tests for how a parameter identifier is built from and split into base, group and source parts,
 * and how parts become names shown to a user. Joining uses underscores, splitting keeps at most
 * three pieces, and display names put spaces before capitals and digits.
 */
#include "parameters/ParameterId.h"

#include <gtest/gtest.h>

// An empty group or source is dropped, but an empty base still leaves its underscore, as "_Lfo1"
// shows.
TEST (ParameterId, JoinLeavesOutEmptyParts)
{
    const struct
    {
        qvl::ParameterId id;
        const char* text;
    } cases[] = {
        { { "FilterCutoff0", "Effect", "" }, "FilterCutoff0_Effect" },
        { { "FilterCutoff0", "Effect", "VectorSpace1X" }, "FilterCutoff0_Effect_VectorSpace1X" },
        { { "Enable", "Lfo1", "" }, "Enable_Lfo1" },
        { { "X", "", "Lfo1" }, "X_Lfo1" },
        { { "", "Lfo1", "" }, "_Lfo1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.id.toIdentifier().toString(), c.text);
}

// A doubled underscore keeps an empty middle piece, and anything after the third piece is dropped,
// so "a_b_c_d" loses "d".
TEST (ParameterId, SplitTakesAtMostThreePieces)
{
    const struct
    {
        const char* text;
        const char* base;
        const char* group;
        const char* source;
    } cases[] = {
        { "Frequency_Lfo1_Macro1", "Frequency", "Lfo1", "Macro1" },
        { "ProcessorType2", "ProcessorType2", "", "" },
        { "a__b", "a", "", "b" },
        { "", "", "", "" },
        { "a_b_c_d", "a", "b", "c" },
        { "Macro_2", "Macro", "2", "" },
        { "X_Lfo1", "X", "Lfo1", "" },
    };

    for (const auto& c : cases)
    {
        const auto id = qvl::parseParameterId (c.text);
        EXPECT_EQ (id.base, c.base) << c.text;
        EXPECT_EQ (id.group, c.group) << c.text;
        EXPECT_EQ (id.source, c.source) << c.text;
    }
}

// Each digit gets its own space ("Lfo12" becomes "Lfo 1 2"), and an underscore becomes a space
// next to the one a capital brings, giving two.
TEST (ParameterId, DisplayNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "FilterCutoff0", "Filter Cutoff 0" }, { "VectorSpace1X", "Vector Space 1 X" }, { "Lfo3", "Lfo 3" },
        { "Macro1", "Macro 1" },                { "Effect", "Effect" },                  { "X", "X" },
        { "", "" },                             { "Lfo12", "Lfo 1 2" },                  { "Frequency_Lfo1", "Frequency  Lfo 1" },
    };

    for (const auto& [part, name] : cases)
        EXPECT_EQ (qvl::toDisplayName (part), name) << part;
}

// Unlike toDisplayName, parts are joined with one space and empty parts vanish, so "a__b" becomes
// "a b".
TEST (ParameterId, IdentifierDisplayNamesJoinThePartsWithOneSpace)
{
    const std::pair<const char*, const char*> cases[] = {
        { "ProcessorType1", "Processor Type 1" },
        { "Mix", "Mix" },
        { "Enable_Lfo1", "Enable Lfo 1" },
        { "Type_VectorSpace2Transform3", "Type Vector Space 2 Transform 3" },
        { "FilterCutoff0_Effect_VectorSpace1X", "Filter Cutoff 0 Effect Vector Space 1 X" },
        { "a__b", "a b" },
        { "", "" },
    };

    for (const auto& [identifier, name] : cases)
        EXPECT_EQ (qvl::toIdentifierDisplayName (identifier), name) << identifier;
}
