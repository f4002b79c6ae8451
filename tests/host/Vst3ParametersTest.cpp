/*
 * Loads the VST3 and checks that every parameter the host lists has a name, and that each pair
 * from namesFromIdentifiers is a listed parameter with exactly that name.
 */
#include "Vst3Host.h"
#include "tests/common/ParameterNames.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

TEST (Vst3Parameters, EveryParameterHasAName)
{
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);

    for (auto* parameter : plugin->getParameters())
        EXPECT_TRUE (parameter->getName (1024).isNotEmpty()) << "index " << parameter->getParameterIndex();

    // Those whose modules name none are named after their identifiers.
    for (const auto& [identifier, name] : namesFromIdentifiers())
    {
        // ASSERT ends the test before a parameter missing from the host's list is dereferenced,
        // and the streamed identifier says which one was missing.
        auto* parameter = findParameterWithIdentifier (*plugin, identifier);
        ASSERT_NE (parameter, nullptr) << identifier;
        EXPECT_EQ (parameter->getName (1024), name);
    }
}
