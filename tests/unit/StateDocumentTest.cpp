/*
 * Tests the state document writer and reader through a TestProcessor that registers only Bypass
 * and Mix. It covers byte-exact output against a fixture, appending to a block that already holds
 * data, and round trips at six significant digits. It also covers the reader's rules for
 * identifiers and for missing, repeated, out-of-range and non-finite values. Hostile or malformed
 * documents must change nothing, the reader must report how many values it applied, and text must
 * end at the first zero byte. The BypassAndMix fixture gives each test its own fresh processor.
 */
#include "TestProcessor.h"
#include "processor/StateDocument.h"
#include "tests/common/StateDocumentCases.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using quorvel::test::TestProcessor;

// A linear 0 to 1 range with no step, so normalised and plain values are equal.
const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, 0.0f, 1.0f);

juce::String readFixture (const char* name)
{
    // QUORVEL_TEST_FIXTURES names the fixtures folder. A missing fixture loads as empty text,
    // which the byte test asserts against.
    return juce::File (QUORVEL_TEST_FIXTURES).getChildFile (name).loadFileAsString();
}

// Bypass (off) and Mix (1), as the smallest real processor would have them.
struct BypassAndMix : ::testing::Test
{
    BypassAndMix()
    {
        // Both parameters go in the visible director, and nothing hidden is registered.
        qvl::ParameterDirector visible;
        visible.addFloat ("Mix", unitRange, 1.0f);
        visible.addBool ("Bypass", false);
        processor.create (visible);
    }

    float mix() const { return processor.getParameter ("Mix")->getValue(); }
    float bypass() const { return processor.getParameter ("Bypass")->getValue(); }

    TestProcessor processor;
};
} // namespace

TEST_F (BypassAndMix, WritesTheDocumentByteForByte)
{
    const auto expected = readFixture ("bypass-and-mix.quorvel");
    ASSERT_TRUE (expected.isNotEmpty());
    EXPECT_EQ (processor.saveState(), expected);
}

TEST_F (BypassAndMix, AppendsToWhatTheBlockHeld)
{
    // getStateInformation must append after the ten bytes already in the block instead of
    // replacing them.
    juce::MemoryBlock block ("0123456789", 10);
    processor.getStateInformation (block);
    EXPECT_EQ (block.toString(), "0123456789" + readFixture ("bypass-and-mix.quorvel"));
}

TEST_F (BypassAndMix, ReadsWhatItWrote)
{
    // 0.1234567 has seven significant digits. The writer rounds it to 0.123457, and loading
    // restores that rounded value.
    processor.getParameter ("Mix")->setValue (0.1234567f);
    const auto saved = processor.saveState();
    EXPECT_TRUE (saved.contains ("val=\"0.123457\""));

    processor.getParameter ("Mix")->setValue (0.9f);
    processor.loadState (saved);
    EXPECT_FLOAT_EQ (mix(), 0.123457f);
}

TEST_F (BypassAndMix, ReaderRules)
{
    const struct
    {
        const char* document;
        float mix;
        float bypass;
    } cases[] = {
        // "uid" wins over "id".
        { "<state><param id=\"Bypass\" uid=\"Mix\" val=\"0.25\"/></state>", 0.25f, 0.0f },
        // No "val" means 0.
        { "<state><param id=\"Mix\"/></state>", 0.0f, 0.0f },
        // Any root tag; other children and unknown identifiers are skipped.
        { "<preset><other/><param id=\"Nope\" val=\"1\"/><param id=\"Bypass\" val=\"1\"/></preset>", 1.0f, 1.0f },
        // The last of two entries wins.
        { "<state><param id=\"Mix\" val=\"0.2\"/><param id=\"Mix\" val=\"0.3\"/></state>", 0.3f, 0.0f },
        // Out-of-range values are clamped, non-finite ones skipped.
        { "<state><param id=\"Mix\" val=\"7\"/><param id=\"Bypass\" val=\"-3\"/></state>", 1.0f, 0.0f },
        { "<state><param id=\"Mix\" val=\"nan\"/><param id=\"Bypass\" val=\"inf\"/></state>", 1.0f, 0.0f },
        // Exponents longer than any number has: infinite (skipped), or zero.
        { "<state><param id=\"Mix\" val=\"1e999222222222222222222\"/><param id=\"Bypass\" val=\"1e-999222222222222222222\"/></state>", 1.0f, 0.0f },
        { "<state><param id=\"Mix\" val=\"5e-99999999999\"/><param id=\"Bypass\" val=\"2e00000000000000000000\"/></state>", 0.0f, 1.0f },
        { "<state><param id=\"\" val=\"0.5\"/><param val=\"0.5\"/></state>", 1.0f, 0.0f },
        // Character references are fine when they are closed.
        { "<state><param id=\"M&#x69;x\" val=\"0.25\"/></state>", 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Each case starts from Mix 1 and Bypass 0, so the expected pair shows which entries were
        // applied. With nan and inf both skipped, or with an empty or absent id, the pair stays at
        // 1 and 0.
        processor.getParameter ("Mix")->setValue (1.0f);
        processor.getParameter ("Bypass")->setValue (0.0f);
        processor.loadState (c.document);
        EXPECT_FLOAT_EQ (mix(), c.mix) << c.document;
        EXPECT_FLOAT_EQ (bypass(), c.bypass) << c.document;
    }
}

TEST_F (BypassAndMix, HostileOrBrokenDocumentsChangeNothing)
{
    processor.getParameter ("Mix")->setValue (0.4f);
    const auto before = processor.saveState();

    for (const auto& c : quorvel::test::hostileStateDocuments())
    {
        // loadStateDocument returns false on rejection. The saved text must still equal the
        // earlier one, so a rejected document sets none of its values.
        EXPECT_FALSE (processor.loadStateDocument (c.bytes.data(), (int) c.bytes.size())) << c.name;
        EXPECT_EQ (processor.saveState(), before) << c.name;
    }

    // A null pointer, a zero or negative size, and text that starts with a zero byte must all
    // leave the state as it was.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation ("<state><param id=\"Mix\" val=\"0.9\"/></state>", 0);
    processor.setStateInformation ("<state><param id=\"Mix\" val=\"0.9\"/></state>", -1);
    const char zeroFirst[] = "\0<state><param id=\"Mix\" val=\"0.9\"/></state>";
    processor.setStateInformation (zeroFirst, (int) sizeof (zeroFirst));
    EXPECT_EQ (processor.saveState(), before);
}

TEST_F (BypassAndMix, SaysHowManyValuesADocumentSet)
{
    const struct
    {
        const char* document;
        int applied;
    } cases[] = {
        { "<state><param id=\"Mix\" val=\"0.5\"/><param id=\"Bypass\" val=\"1\"/></state>", 2 },
        { "<preset><param id=\"Nope\" val=\"1\"/><param id=\"Mix\" val=\"0.3\"/></preset>", 1 },
        // Accepted, yet nothing in it is usable.
        { "<state><param id=\"Mix\" val=\"nan\"/><param id=\"Bypass\" val=\"inf\"/></state>", 0 },
        { "<state/>", 0 },
    };

    for (const auto& c : cases)
    {
        // applied starts at -1, so the check shows that read really wrote a count.
        int applied = -1;
        EXPECT_TRUE (exl::StateDocument::read (processor.getRegistry(), c.document, (int) std::strlen (c.document), &applied)) << c.document;
        EXPECT_EQ (applied, c.applied) << c.document;
    }

    int applied = -1;
    // An unclosed root is rejected, and read still sets the count to 0.
    EXPECT_FALSE (exl::StateDocument::read (processor.getRegistry(), "<state>", 7, &applied));
    EXPECT_EQ (applied, 0);
}

TEST_F (BypassAndMix, TextEndsAtTheFirstZeroByte)
{
    // The Bypass entry after the zero byte is ignored, even though the size passed covers it.
    const char document[] = "<state><param id=\"Mix\" val=\"0.5\"/></state>\0<param id=\"Bypass\" val=\"1\"/>";
    processor.setStateInformation (document, (int) sizeof (document));
    EXPECT_FLOAT_EQ (mix(), 0.5f);
    EXPECT_FLOAT_EQ (bypass(), 0.0f);
}

TEST (StateDocument, ValueTexts)
{
    // formatValue writes at most six significant digits and no trailing zeros, and uses exponent
    // form for small values such as 1e-05.
    const std::pair<float, const char*> cases[] = { { 1.0f, "1" },           { 0.0f, "0" },           { 0.5f, "0.5" },
                                                     { 1.0f / 6.0f, "0.166667" }, { 3.0f / 7.0f, "0.428571" }, { 0.00001f, "1e-05" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (exl::StateDocument::formatValue (value), text);
}

TEST (StateDocument, EmptyRegistryWritesAnEmptyRoot)
{
    // No create call was made, so the registry is empty and the root is written self-closed.
    TestProcessor processor;
    EXPECT_EQ (processor.saveState(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state/>\r\n");
}
