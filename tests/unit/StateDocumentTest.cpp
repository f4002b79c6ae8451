#include "TestProcessor.h"
#include "processor/StateDocument.h"

#include <gtest/gtest.h>

namespace
{
using quorvel::test::TestProcessor;

const juce::NormalisableRange<float> unitRange (0.0f, 1.0f, 0.0f, 1.0f);

juce::String readFixture (const char* name)
{
    return juce::File (QUORVEL_TEST_FIXTURES).getChildFile (name).loadFileAsString();
}

// Bypass (off) and Mix (1), as the smallest real processor would have them.
struct BypassAndMix : ::testing::Test
{
    BypassAndMix()
    {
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
    juce::MemoryBlock block ("0123456789", 10);
    processor.getStateInformation (block);
    EXPECT_EQ (block.toString(), "0123456789" + readFixture ("bypass-and-mix.quorvel"));
}

TEST_F (BypassAndMix, ReadsWhatItWrote)
{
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
        { "<state><param id=\"\" val=\"0.5\"/><param val=\"0.5\"/></state>", 1.0f, 0.0f },
        // Character references are fine when they are closed.
        { "<state><param id=\"M&#x69;x\" val=\"0.25\"/></state>", 0.25f, 0.0f },
    };

    for (const auto& c : cases)
    {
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

    juce::MemoryOutputStream deepStream;
    for (int i = 0; i < 100000; ++i)
        deepStream << "<a>";
    const auto deep = deepStream.toString();

    // A well-formed document, just too large.
    const juce::String entry ("<param id=\"Mix\" val=\"0.9\"/>\r\n");
    juce::MemoryOutputStream oversizeStream;
    oversizeStream << "<state>";
    for (auto size = 0; size <= exl::StateDocument::maximumSizeInBytes; size += entry.length())
        oversizeStream << entry;
    oversizeStream << "</state>";
    const auto oversize = oversizeStream.toString();

    const juce::String documents[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE state [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><state><param id=\"Mix\" val=\"&c;\"/></state>",
        "<!ENTITY x \"y\"><state><param id=\"Mix\" val=\"0.9\"/></state>",
        deep + "<param id=\"Mix\" val=\"0.9\"/>",
        oversize,
        "not xml at all",
        "<state><param id=\"Mix\" val=\"0.9\"/>",
        "",
        "<state><param id=\"Mix\" val=\"0.9\"/><?pi?>text</state>",
        "<state><param id=\"Mix\" val=\"0.9\"/><a>&#x",
        "<state><param id=\"Mix\" val=\"0.9\"/><a>&#x41</a></state>",
        "<state><param id=\"Mix\" val=\"0.9\"/><param val\"/><a><a></a></a></state>",
        "<state><param id=\"Mix\" val=\"0.9\"/><a><",
        "<state><param id=\"Mix\" val=\"0.9\"/></state><state/>",
        "<state><param id=\"Mix\" val=\"0.9\"/><![CDATA[x]]></state>",
    };

    for (const auto& document : documents)
    {
        processor.loadState (document);
        EXPECT_EQ (processor.saveState(), before) << document.substring (0, 80);
    }

    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation ("<state><param id=\"Mix\" val=\"0.9\"/></state>", 0);
    processor.setStateInformation ("<state><param id=\"Mix\" val=\"0.9\"/></state>", -1);
    const char zeroFirst[] = "\0<state><param id=\"Mix\" val=\"0.9\"/></state>";
    processor.setStateInformation (zeroFirst, (int) sizeof (zeroFirst));
    EXPECT_EQ (processor.saveState(), before);
}

TEST_F (BypassAndMix, TextEndsAtTheFirstZeroByte)
{
    const char document[] = "<state><param id=\"Mix\" val=\"0.5\"/></state>\0<param id=\"Bypass\" val=\"1\"/>";
    processor.setStateInformation (document, (int) sizeof (document));
    EXPECT_FLOAT_EQ (mix(), 0.5f);
    EXPECT_FLOAT_EQ (bypass(), 0.0f);
}

TEST (StateDocument, ValueTexts)
{
    const std::pair<float, const char*> cases[] = { { 1.0f, "1" },           { 0.0f, "0" },           { 0.5f, "0.5" },
                                                     { 1.0f / 6.0f, "0.166667" }, { 3.0f / 7.0f, "0.428571" }, { 0.00001f, "1e-05" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ (exl::StateDocument::formatValue (value), text);
}

TEST (StateDocument, EmptyRegistryWritesAnEmptyRoot)
{
    TestProcessor processor;
    EXPECT_EQ (processor.saveState(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state/>\r\n");
}
