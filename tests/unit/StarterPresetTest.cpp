/*
 * Checks the starter preset embedded in the processor. Its bytes must be exactly what the state
 * writer produces: CRLF line ends, no trailing zero, entries in strictly increasing identifier
 * order and values with at most six significant digits. It must list every registered parameter
 * except Mix, in the same order. A fresh processor must hold its values, and saving and reloading
 * must reproduce its bytes. starterText and starterEntries decode the embedded bytes for these
 * tests.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace
{
juce::String starterText()
{
    // getStarterPreset reports the byte count through size. The text is built from exactly that
    // many bytes, since the data ends without a zero.
    int size = 0;
    const auto* data = QuorvelAudioProcessor::getStarterPreset (size);
    return juce::String (juce::CharPointer_UTF8 (data), (size_t) size);
}

std::vector<std::pair<juce::String, juce::String>> starterEntries()
{
    std::vector<std::pair<juce::String, juce::String>> entries;
    auto xml = juce::XmlDocument::parse (starterText());
    // Collects the id and val attributes of each param child in document order, so the order
    // itself can be checked.
    for (auto* param : xml->getChildWithTagNameIterator ("param"))
        entries.emplace_back (param->getStringAttribute ("id"), param->getStringAttribute ("val"));
    return entries;
}
} // namespace

TEST (StarterPreset, IsTheStateWritersOwnBytes)
{
    int size = 0;
    const auto* data = QuorvelAudioProcessor::getStarterPreset (size);
    // This exact count pins the preset's bytes, so any change to the preset changes it along with
    // the entry list.
    EXPECT_EQ (size, 39423);

    const auto text = starterText();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<state>\r\n"));
    EXPECT_TRUE (text.endsWith ("\r\n</state>\r\n"));
    // Removing every CRLF pair and then finding no LF left shows that every line ends in CRLF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    // The last byte is content, not a terminator.
    EXPECT_NE (data[size - 1], '\0');

    const auto entries = starterEntries();
    ASSERT_EQ (entries.size(), 714u);
    // Strictly increasing identifiers mean the entries are sorted and hold no duplicates.
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LT (entries[i - 1].first.compare (entries[i].first), 0) << entries[i].first;

    // Values are written with at most six significant digits, as the writer does.
    for (const auto& [id, value] : entries)
        EXPECT_EQ (value, juce::String ((double) value.getFloatValue())) << id;
}

TEST (StarterPreset, ListsEveryParameterButMix)
{
    QuorvelAudioProcessor processor;
    std::vector<juce::String> registered;
    for (const auto& id : processor.getParameterIds())
        if (id.toString() != "Mix")
            registered.push_back (id.toString());

    std::vector<juce::String> listed;
    for (const auto& entry : starterEntries())
        listed.push_back (entry.first);

    // Comparing the vectors checks order too, so getParameterIds must yield the identifiers in the
    // same order the preset lists them.
    EXPECT_EQ (listed, registered);
}

TEST (StarterPreset, Values)
{
    const std::pair<const char*, float> cases[] = {
        { "AllpassCutoff1_Effect_VectorSpace1X", 0.9f },
        { "DelayMix2_Effect_VectorSpace2Y", 0.292953f },
        { "DistortionAmount0_Effect_VectorSpace1Y", 0.54425f },
        { "X_VectorSpace1Transform2_Macro1", 0.75f },
        { "Y_VectorSpace2Transform1_Macro2", 1.0f },
        { "FilterCutoff2_Effect_VectorSpace3Y", 0.5f },
        { "Scale_Lfo6_Lfo6", 0.5f },
        { "AllpassCutoff1_Effect", 0.5f },
        { "AllpassOrder1_Effect", 1.0f },
        { "BalanceGain2_Effect", 0.8f },
        { "DelayFeedback2_Effect", 0.708703f },
        { "DelayMix2_Effect", 0.267969f },
        { "DistortionAmount0_Effect", 0.932719f },
        { "DistortionMix0_Effect", 0.612594f },
        { "FilterCutoff1_Effect", 1.0f },
        { "ProcessorType2", 0.166667f },
        { "ProcessorType3", 0.5f },
        { "VoiceCount", 0.2f },
        { "Bypass", 0.0f },
        { "Macro_1", 0.226516f },
        { "Macro_2", 1.0f },
        { "Shape_Lfo1", 0.8f },
        { "Shape_Lfo2", 0.0f },
        { "Scale_Lfo3", 1.0f },
        { "Shape_VectorSpace2", 0.166667f },
        { "Type_VectorSpace1Transform1", 0.428571f },
        { "Type_VectorSpace1Transform2", 0.285714f },
        { "Type_VectorSpace2Transform1", 0.142857f },
        { "Type_VectorSpace2Transform2", 0.0f },
        { "X_VectorSpace1Transform2", 0.75f },
        { "Y_VectorSpace3Transform4", 0.5f },
    };

    // A fresh processor already holds the starter preset, so these values are read without loading
    // anything.
    QuorvelAudioProcessor processor;
    for (const auto& [id, value] : cases)
        EXPECT_FLOAT_EQ (valueOf (processor, id), value) << id;
}

TEST (StarterPreset, SurvivesASaveAndReloadByteForByte)
{
    QuorvelAudioProcessor first;
    const auto saved = stateOf (first);

    QuorvelAudioProcessor second;
    // Every parameter is set to 0 before the reload, so the matching save has to come from what
    // setStateInformation restored.
    for (const auto& id : second.getParameterIds())
        second.getParameter (id)->setValue (0.0f);
    second.setStateInformation (saved.toRawUTF8(), (int) saved.getNumBytesAsUTF8());
    EXPECT_EQ (stateOf (second), saved);
}
