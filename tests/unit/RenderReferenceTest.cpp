// The processor's output with 11 channels, bit for bit: the starter preset, every parameter at
// its default and the worst case, hashed and compared with the hashes checked in below (the
// two-channel renders run through the built plug-in, in the host tests). Work on the engine's
// speed must leave these unchanged; a change of sound updates the table on purpose.
// The processor-specific copies of the hot loops and the plain ones (a build with
// -DQUORVEL_CPU_CLONES=OFF, or with clang) give the same hashes.

#include "../common/RenderReferenceCheck.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::test::reference;

namespace
{
constexpr int numChannels = 11;

const std::vector<ExpectedHash> expectedHashes {
    { "starter/44100/128", 0xc98d5cf8e37345f0ull },
    { "starter/44100/varied", 0xa0a84ed5de5e3f4full },
    { "starter/96000/128", 0xf22d3e4f19f2d5d8ull },
    { "starter/96000/varied", 0xbc1e25f73468180aull },
    { "init/44100/128", 0x12ff768dddf39825ull },
    { "init/44100/varied", 0x1eb4114ca7b52173ull },
    { "init/96000/128", 0xf829d0e0d1bd0bf5ull },
    { "init/96000/varied", 0x38db37409b591ee3ull },
    { "worst/44100/128", 0x10b761eae080a5fbull },
    { "worst/44100/varied", 0xd3ecee2e8e7e7a65ull },
    { "worst/96000/128", 0x68fd8e24bf23db68ull },
    { "worst/96000/varied", 0x1ab046d89dca9612ull },
};

void applyPreset (QuorvelAudioProcessor& processor, Preset preset)
{
    // A fresh processor holds the starter preset.
    if (preset == Preset::init)
    {
        for (const auto& identifier : processor.getParameterIds())
            if (auto* parameter = processor.getParameter (identifier))
                parameter->setValue (parameter->getDefaultValue());
    }
    else if (preset == Preset::worst)
    {
        for (const auto& entry : worstCaseValues())
            quorvel::test::setValue (processor, entry.identifier, entry.normalisedValue);
    }
}

uint64_t renderProcessor (const Case& c)
{
    QuorvelAudioProcessor processor;
    applyPreset (processor, c.preset);
    processor.setPlayConfigDetails (numChannels, numChannels, c.sampleRate, maximumBlockLength (c.pattern));
    processor.prepareToPlay (c.sampleRate, maximumBlockLength (c.pattern));

    juce::MidiBuffer midi;
    return render (
        numChannels, c.sampleRate, c.pattern, [&] (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); },
        [&] {
            for (const auto& change : laterChanges())
                quorvel::test::setValue (processor, change.identifier, change.normalisedValue);
        });
}
} // namespace

TEST (RenderReference, ElevenChannelsRenderAsCheckedIn)
{
    expectRendersAsCheckedIn (expectedHashes, { 128, 0 }, renderProcessor);
}
