#include "parameters/ParameterTextFunctions.h"

#include <gtest/gtest.h>

namespace
{
exl::Parameter makeFloat (float start, float end)
{
    return exl::Parameter ("T", {}, {}, {}, juce::NormalisableRange<float> (start, end, 0.0f, 1.0f), start, {}, {}, {}, 1);
}
} // namespace

TEST (TextFunctions, Percent)
{
    const auto p = makeFloat (0.0f, 1.0f);
    const std::pair<float, const char*> cases[] = { { 0.0f, "000%" }, { 0.5f, "050%" }, { 1.0f, "100%" }, { 0.005f, "001%" }, { 0.004f, "000%" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (qvl::ParameterTextFunctions::percent (p, value), text) << value;
}
