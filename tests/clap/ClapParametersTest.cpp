/*
 * Tests a plug-in's CLAP parameter extension through a fixture that loads the module, makes one
 * instance and caches its parameter infos. Fixture helpers find an info by its hashed identifier,
 * render a value as text (returning "<refused>" when the plug-in declines), parse text back into a
 * value, and flush events. The tests check that the infos are well formed, that ids match the
 * hashed identifiers, that choices show their texts, that names exist, that texts survive a round
 * trip, how unknown ids and small buffers are handled, and that a flush while inactive sets values
 * without sending anything back.
 */
#include "ClapTestHost.h"
#include "tests/common/ParameterNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace quorvel::test;

namespace
{
class ClapParameters : public ::testing::Test
{
protected:
    // Throws std::runtime_error when no info has the hashed id, which fails the test that asked.
    const clap_param_info_t& infoFor (const std::string& identifier) const
    {
        const auto id = vst3ParameterId (identifier);
        for (const auto& info : infos)
            if (info.id == id)
                return info;

        throw std::runtime_error ("no parameter " + identifier);
    }

    std::string text (clap_id id, double value) const
    {
        char buffer[CLAP_NAME_SIZE] {};
        // The buffer has CLAP_NAME_SIZE bytes and starts zeroed.
        if (! instance.params().value_to_text (instance.get(), id, value, buffer, sizeof (buffer)))
            return "<refused>";
        return buffer;
    }

    double valueForText (clap_id id, const std::string& valueText) const
    {
        // -1 is returned whenever text_to_value leaves the value unwritten; a refusal is recorded
        // as a non-fatal failure but still returns.
        double value = -1.0;
        EXPECT_TRUE (instance.params().text_to_value (instance.get(), id, valueText.c_str(), &value)) << valueText;
        return value;
    }

    void flush (const ClapInputEvents& in, ClapOutputEvents& out) const
    {
        instance.params().flush (instance.get(), in.get(), out.get());
    }

    // Members initialise in declaration order, so `instance` can use the module and host, and
    // `infos` can read the instance.
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance { module, host };
    std::vector<clap_param_info_t> infos = instance.getParameterInfos();
};

bool isStepped (const clap_param_info_t& info)
{
    return (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
}
} // namespace

TEST_F (ClapParameters, InfosDescribeUsableParameters)
{
    ASSERT_FALSE (infos.empty());
    std::set<clap_id> ids;
    int bypassCount = 0;

    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        // insert reports false for an id already seen, which marks a duplicate.
        EXPECT_TRUE (ids.insert (info.id).second) << "duplicate id " << info.id;
        EXPECT_NE (info.cookie, nullptr);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        // The name has to end with a NUL inside its array.
        EXPECT_LT (strnlen (info.name, sizeof (info.name)), sizeof (info.name));

        ASSERT_TRUE (std::isfinite (info.min_value) && std::isfinite (info.max_value) && std::isfinite (info.default_value));
        // Ranges must be strictly wider than a point, and the default must lie inside.
        EXPECT_LT (info.min_value, info.max_value);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);

        const auto value = instance.getValue (info.id);
        EXPECT_GE (value, info.min_value);
        EXPECT_LE (value, info.max_value);

        if (isStepped (info))
        {
            // Only max_value, the default and the current value are checked for whole numbers;
            // min_value is not.
            EXPECT_EQ (info.max_value, std::round (info.max_value));
            EXPECT_EQ (info.default_value, std::round (info.default_value));
            EXPECT_EQ (value, std::round (value));
        }

        if ((info.flags & CLAP_PARAM_IS_BYPASS) != 0)
            ++bypassCount;
    }

    // Exactly one parameter carries the bypass flag.
    EXPECT_EQ (bypassCount, 1);
}

TEST_F (ClapParameters, IdsAreThoseTheVst3WrapperGivesTheSameParameters)
{
    struct Case
    {
        const char* identifier;
        const char* name;
    };

    // Cases with a null name only check that the id exists, since infoFor throws otherwise.
    for (const auto& c : { Case { "VoiceCount", "Voices" }, Case { "Bypass", "Bypass" }, Case { "Mix", nullptr }, Case { "ProcessorType1", nullptr } })
    {
        SCOPED_TRACE (c.identifier);
        const auto& info = infoFor (c.identifier);
        if (c.name != nullptr)
            EXPECT_STREQ (info.name, c.name);
    }

    const auto& bypass = infoFor ("Bypass");
    // Bypass has to be both the bypass parameter and stepped, with its range ending at 1.
    EXPECT_EQ (bypass.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED), (uint32_t) (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED));
    EXPECT_EQ (bypass.max_value, 1.0);
}

TEST_F (ClapParameters, ChoicesAreOfferedAsListsOfTheirTexts)
{
    const auto& type = infoFor ("ProcessorType1");
    ASSERT_TRUE (isStepped (type));
    EXPECT_NE (type.flags & CLAP_PARAM_IS_ENUM, 0u);
    // Seven choices, steps 0 to 6, each with its own text.
    EXPECT_EQ (type.max_value, 6.0);

    // Every expected text starts with a space.
    const char* const expected[] = { " None", " Allpass", " Balance", " Delay", " Diffuser", " Distortion", " Filter" };
    for (int step = 0; step <= 6; ++step)
        EXPECT_EQ (text (type.id, step), expected[step]);
}

TEST_F (ClapParameters, EveryParameterHasAName)
{
    for (const auto& info : infos)
        EXPECT_GT (strnlen (info.name, sizeof (info.name)), 0u) << "id " << info.id;

    // Those whose modules name none are named after their identifiers.
    for (const auto& [identifier, name] : namesFromIdentifiers())
        EXPECT_STREQ (infoFor (identifier).name, name);
}

TEST_F (ClapParameters, TextsComeFromTheParametersOwnTextFunctions)
{
    struct Case
    {
        const char* identifier;
        double fraction;
        const char* text;
    };

    // Mix at half range reads "050%", so percentages have three digits with leading zeros.
    for (const auto& c : { Case { "Mix", 0.5, "050%" }, Case { "Mix", 1.0, "100%" }, Case { "VoiceCount", 0.2, "4" },
                           Case { "Bypass", 1.0, "true" }, Case { "Bypass", 0.0, "false" } })
    {
        SCOPED_TRACE (std::string (c.identifier) + " " + c.text);
        const auto& info = infoFor (c.identifier);
        // Stepped parameters round the computed value before it is shown, as a host would send it.
        auto value = info.min_value + c.fraction * (info.max_value - info.min_value);
        if (isStepped (info))
            value = std::round (value);
        EXPECT_EQ (text (info.id, value), c.text);
    }

    // Text maps back to a value: "true" gives 1 for Bypass and " Delay" gives step 3.
    EXPECT_EQ (valueForText (infoFor ("Bypass").id, "true"), 1.0);
    EXPECT_EQ (valueForText (infoFor ("ProcessorType1").id, " Delay"), 3.0);
}

TEST_F (ClapParameters, EveryStepSurvivesATripThroughItsText)
{
    for (const auto& info : infos)
    {
        if (! isStepped (info))
            continue;

        SCOPED_TRACE (info.name);
        // Adding 1.0 to a whole number stays exact, so every step from min to max is visited.
        for (auto step = info.min_value; step <= info.max_value; step += 1.0)
            EXPECT_EQ (valueForText (info.id, text (info.id, step)), step);
    }
}

TEST_F (ClapParameters, EveryValueHasATextAndNoTextBreaksAValue)
{
    for (const auto& info : infos)
    {
        SCOPED_TRACE (info.name);
        for (const auto value : { info.min_value, info.default_value, info.max_value })
            EXPECT_NE (text (info.id, value), "<refused>");

        // Text that names no value must still be accepted and give a value inside the range.
        const auto parsed = valueForText (info.id, "no such value");
        EXPECT_TRUE (parsed >= info.min_value && parsed <= info.max_value) << parsed;
    }

    char tiny[4] {};
    // Four bytes hold three characters and the NUL, so step 5 comes out as the first three of its
    // text, and truncation still counts as success.
    EXPECT_TRUE (instance.params().value_to_text (instance.get(), infoFor ("ProcessorType1").id, 5.0, tiny, sizeof (tiny)));
    EXPECT_EQ (std::string (tiny), " Di");
    // An invalid id is refused.
    EXPECT_FALSE (instance.params().value_to_text (instance.get(), CLAP_INVALID_ID, 0.0, tiny, sizeof (tiny)));
}

TEST_F (ClapParameters, FlushWhileInactiveSetsValuesAndSendsNothingBack)
{
    ClapInputEvents in;
    std::vector<double> expected;

    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& info = infos[i];
        // Fraction 0.61 × (i + 1) wrapped: 0.61, 0.22, 0.83 for the first three parameters.
        auto value = info.min_value + std::fmod (0.61 * (double) (i + 1), 1.0) * (info.max_value - info.min_value);
        if (isStepped (info))
            value = std::round (value);
        expected.push_back (value);

        // The cookie from the info, none, or one that belongs to another parameter: the id decides.
        void* cookie = i % 3 == 0 ? info.cookie : i % 3 == 1 ? nullptr : infos[(i + 1) % infos.size()].cookie;
        in.addParameterValue (0, info.id, value, cookie);
        // Ignored: another event space, a NaN, an id nobody has.
        in.addParameterValue (0, info.id, info.min_value, nullptr, 3);
        in.addParameterValue (0, info.id, std::nan (""));
        in.addParameterValue (0, CLAP_INVALID_ID, info.max_value);
    }

    ClapOutputEvents out;
    flush (in, out);

    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_NEAR (instance.getValue (infos[i].id), expected[i], 1.0e-6) << infos[i].name;

    // After the main loop, an empty flush must still add nothing to `out`, which already holds
    // whatever the first flush produced, and the plug-in must never have asked for a flush.
    host.runMainLoop (*instance, 3);
    flush (ClapInputEvents(), out);
    EXPECT_TRUE (out.getEvents().empty());
    EXPECT_EQ (host.flushRequests.load(), 0);
}
