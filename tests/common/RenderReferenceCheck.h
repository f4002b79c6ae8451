#pragma once

// The check both render-reference tests make, for googletest programs.

#include "RenderReference.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace quorvel::test::reference
{
// Renders the starter, init and worst-case presets at 44.1 and 96 kHz in each block pattern,
// and expects each hash to match its line of the table. Renders without a line fail with the
// lines to check in.
template <typename RenderCase>
void expectRendersAsCheckedIn (const std::vector<ExpectedHash>& expectedHashes, std::initializer_list<int> patterns, RenderCase&& renderCase)
{
    std::string missing;

    for (auto preset : { Preset::starter, Preset::init, Preset::worst })
    {
        for (auto rate : { 44100.0, 96000.0 })
        {
            for (auto pattern : patterns)
            {
                const Case c { preset, rate, pattern };
                const auto hash = renderCase (c);
                const auto* expected = findExpected (expectedHashes, c.name());

                if (expected == nullptr)
                    missing += tableLine (c.name(), hash) + "\n";
                else
                    EXPECT_EQ (hash, *expected) << "now: " << tableLine (c.name(), hash);
            }
        }
    }

    EXPECT_TRUE (missing.empty()) << "renders without a checked-in hash:\n" << missing;
}
} // namespace quorvel::test::reference
