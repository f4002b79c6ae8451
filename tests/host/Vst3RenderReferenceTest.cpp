// The built plug-in's output, bit for bit: renders of the starter preset, every parameter at
// its default and the worst case, at two rates and in several block patterns, hashed and
// compared with the hashes of the same renders checked in below. Work on the engine's speed
// must leave these unchanged; a change of sound updates the table on purpose.
// The processor-specific copies of the hot loops and the plain ones (a build with
// -DQUORVEL_CPU_CLONES=OFF, or with clang) give the same hashes.

#include "../common/RenderReferenceCheck.h"
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace quorvel::test::reference;
using quorvel::test::findParameterWithIdentifier;
using quorvel::test::loadQuorvelVst3;
using quorvel::test::readStateDocument;
using quorvel::test::writeStateDocument;

namespace
{
const std::vector<ExpectedHash> expectedHashes {
    { "starter/44100/32", 0x69bb93463982e817ull },
    { "starter/44100/128", 0x97fac6836eaee90aull },
    { "starter/44100/1024", 0x801a60a878585835ull },
    { "starter/44100/varied", 0x17a6bc403187b22full },
    { "starter/96000/32", 0x7b96aacc92e98564ull },
    { "starter/96000/128", 0xde99d15abfd7b5daull },
    { "starter/96000/1024", 0x4851838c3f56033eull },
    { "starter/96000/varied", 0x169a773027cf734cull },
    { "init/44100/32", 0x934f7bad416d1ad3ull },
    { "init/44100/128", 0x4ee68fa0093c1124ull },
    { "init/44100/1024", 0x9c782a7c90983f84ull },
    { "init/44100/varied", 0x279351e1e55f7116ull },
    { "init/96000/32", 0x9409303569ed2fe4ull },
    { "init/96000/128", 0x05893caf1064b398ull },
    { "init/96000/1024", 0xcc35538bf2832f15ull },
    { "init/96000/varied", 0x4b339eec2aeff72eull },
    { "worst/44100/32", 0x5b782a57dbc6704eull },
    { "worst/44100/128", 0x9068f2120d42154aull },
    { "worst/44100/1024", 0xa482714b8a1ab150ull },
    { "worst/44100/varied", 0xe374fe66888c6378ull },
    { "worst/96000/32", 0x69653bb632371309ull },
    { "worst/96000/128", 0x4a195d55c618c77dull },
    { "worst/96000/1024", 0x00ba4507ea2953cdull },
    { "worst/96000/varied", 0x1390f0ff6d31e58aull },
};

juce::String exactText (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", (double) value);
    return text;
}

// Rewrites every listed value of the plug-in's current document.
template <typename NewValue>
void rewriteDocument (juce::AudioPluginInstance& plugin, NewValue&& newValue)
{
    const auto document = juce::parseXML (readStateDocument (plugin));
    ASSERT_NE (document, nullptr);

    for (auto* param : document->getChildIterator())
    {
        const auto identifier = param->getStringAttribute ("id");
        const auto value = newValue (identifier, (float) param->getStringAttribute ("val").getDoubleValue());
        param->setAttribute ("val", exactText (value));
    }

    writeStateDocument (plugin, document->toString());
}

void applyPreset (juce::AudioPluginInstance& plugin, Preset preset)
{
    // A fresh instance holds the starter preset.
    if (preset == Preset::init)
    {
        // The host sees the public parameters with their defaults; the rest are modulation
        // amounts, bipolar, whose default (no modulation) is the middle.
        rewriteDocument (plugin, [&] (const juce::String& identifier, float) {
            auto* parameter = findParameterWithIdentifier (plugin, identifier);
            return parameter != nullptr ? parameter->getDefaultValue() : 0.5f;
        });
    }
    else if (preset == Preset::worst)
    {
        rewriteDocument (plugin, [] (const juce::String& identifier, float value) {
            for (const auto& entry : worstCaseValues())
                if (identifier == entry.identifier)
                    return entry.normalisedValue;
            return value;
        });
    }
}

uint64_t renderThroughHost (const Case& c)
{
    auto plugin = loadQuorvelVst3 (c.sampleRate, maximumBlockLength (c.pattern));
    if (plugin == nullptr)
        return 0;

    applyPreset (*plugin, c.preset);
    plugin->prepareToPlay (c.sampleRate, maximumBlockLength (c.pattern));

    juce::MidiBuffer midi;
    const auto hash = render (
        2, c.sampleRate, c.pattern, [&] (juce::AudioBuffer<float>& buffer) { plugin->processBlock (buffer, midi); },
        [&] {
            for (const auto& change : laterChanges())
                if (auto* parameter = findParameterWithIdentifier (*plugin, change.identifier))
                    parameter->setValueNotifyingHost (change.normalisedValue);
        });

    plugin->releaseResources();
    return hash;
}
} // namespace

TEST (Vst3RenderReference, StarterInitAndWorstCaseRenderAsCheckedIn)
{
    expectRendersAsCheckedIn (expectedHashes, { 32, 128, 1024, 0 }, renderThroughHost);
}
