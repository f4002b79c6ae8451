#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace quorvel::test;

// What a host shows is what a user types back: for every public parameter, the text of a
// value, typed in, gives a value with the same text.
TEST (ClapParameterText, EveryShownTextTypedBackShowsTheSameText)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    const auto& params = instance.params();

    const auto text = [&] (clap_id id, double value)
    {
        char buffer[CLAP_NAME_SIZE] {};
        return params.value_to_text (instance.get(), id, value, buffer, sizeof (buffer)) ? std::string (buffer) : std::string ("<refused>");
    };

    for (const auto& info : instance.getParameterInfos())
    {
        for (const auto fraction : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            auto value = info.min_value + fraction * (info.max_value - info.min_value);
            if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
                value = std::round (value);

            const auto shown = text (info.id, value);
            SCOPED_TRACE (std::string (info.name) + " at " + std::to_string (fraction) + ": \"" + shown + "\"");

            double typed = -1.0;
            ASSERT_TRUE (params.text_to_value (instance.get(), info.id, shown.c_str(), &typed));
            EXPECT_EQ (text (info.id, typed), shown);
        }
    }
}
