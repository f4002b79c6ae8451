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

// The engine keeps filter states in layouts across blocks. What rearranges or pauses them (the
// voice count, an Order change, another effect in a slot and back, bypass, a second prepare, a
// state reload) must sound as it did when nothing was kept: the hashes were rendered by the
// engine before it kept them. 2 and 11 channels, 48 kHz, 64-sample blocks, worst case with
// LFO 1 moving the allpass cutoffs.
TEST (RenderReference, RearrangingEventsRenderAsCheckedIn)
{
    struct Expected
    {
        int channels;
        uint64_t hash;
    };

    for (const auto expected : { Expected { 2, 0xe81f2afe1cd7cc81ull }, Expected { 11, 0xa4f4d87938048febull } })
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockLength = 64;
        QuorvelAudioProcessor processor;
        applyPreset (processor, Preset::worst);
        processor.setPlayConfigDetails (expected.channels, expected.channels, sampleRate, blockLength);
        processor.prepareToPlay (sampleRate, blockLength);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (expected.channels, blockLength);
        Hash hash;
        juce::MemoryBlock saved;
        const auto length = (int64_t) sampleRate / 2;

        for (int block = 0; block * blockLength < length; ++block)
        {
            switch (block)
            {
                case 30: quorvel::test::setValue (processor, "VoiceCount", 4.0f / 15.0f); break;
                case 60: quorvel::test::setValue (processor, "AllpassOrder1_Effect", 1.0f / 3.0f); break;
                case 90: quorvel::test::setValue (processor, "ProcessorType2", 3.0f / 6.0f); break;
                case 120: quorvel::test::setValue (processor, "ProcessorType2", 1.0f / 6.0f); break;
                case 150: quorvel::test::setValue (processor, "Bypass", 1.0f); break;
                case 170: quorvel::test::setValue (processor, "Bypass", 0.0f); break;
                case 200: processor.prepareToPlay (sampleRate, blockLength); break;
                case 230:
                    processor.getStateInformation (saved);
                    quorvel::test::setValue (processor, "VoiceCount", 1.0f);
                    quorvel::test::setValue (processor, "AllpassOrder0_Effect", 0.0f);
                    break;
                case 240: processor.setStateInformation (saved.getData(), (int) saved.getSize()); break;
                case 270: quorvel::test::setValue (processor, "VoiceCount", 1.0f); break;
                case 300: quorvel::test::setValue (processor, "AllpassCutoff2_Effect", 0.2f); break;
                default: break;
            }

            for (int ch = 0; ch < expected.channels; ++ch)
                for (int i = 0; i < blockLength; ++i)
                    buffer.setSample (ch, i, inputSample (ch, (int64_t) block * blockLength + i, length));

            processor.processBlock (buffer, midi);
            hash.add (buffer, blockLength);
        }

        EXPECT_EQ (hash.get(), expected.hash) << expected.channels << " channels: now " << tableLine ("", hash.get());
    }
}
