#include "Vst3Host.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

// What a host shows is what a user types back: for every public parameter, the text of a
// value, typed in, gives a value with the same text.
TEST (Vst3ParameterText, EveryShownTextTypedBackShowsTheSameText)
{
    auto plugin = loadQuorvelVst3();
    ASSERT_NE (plugin, nullptr);

    for (auto* parameter : plugin->getParameters())
    {
        for (const auto value : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            const auto shown = parameter->getText (value, 1024);
            SCOPED_TRACE ((parameter->getName (1024) + " at " + juce::String (value) + ": \"" + shown + "\"").toStdString());

            const auto typed = parameter->getValueForText (shown);
            EXPECT_EQ (parameter->getText (typed, 1024), shown);
        }
    }
}
