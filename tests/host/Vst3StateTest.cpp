#include "Vst3Host.h"
#include "tests/common/CallWatchdog.h"
#include "tests/common/ThreadCpuTime.h"
#include "tests/common/StateDocumentCases.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace quorvel::test;

namespace
{
// The host's copy of the plug-in's component state: what the plug-in itself wrote.
std::string componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock bytes;
    if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
        return {};

    return bytes.toString().toStdString();
}

// Hands the bytes to the plug-in's component as a host restoring a project does.
void setComponentState (juce::AudioPluginInstance& plugin, const std::string& bytes)
{
    juce::XmlElement state ("VST3PluginState");
    // In JUCE's own block encoding, which its VST3 host reads back.
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding());

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    plugin.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}
} // namespace

// The same documents and the same answers as through the CLAP state extension: what is
// refused leaves the state byte for byte as it was.
TEST (Vst3State, AnswersEveryCorpusAndHostileDocumentInTime)
{
    for (const auto& c : allStateDocumentCases())
    {
        SCOPED_TRACE (c.name);
        auto plugin = loadQuorvelVst3();
        ASSERT_NE (plugin, nullptr);

        juce::MemoryBlock before;
        plugin->getStateInformation (before);

        // In time: within a second of this thread's processor time (the load runs on it), which a
        // busy machine does not stretch; the watchdog ends a call that hangs.
        const auto start = threadCpuTime();
        {
            const CallWatchdog watchdog (std::chrono::seconds (60), "loading " + c.name + " through the VST3 component");
            setComponentState (*plugin, c.bytes);
        }
        EXPECT_LT (threadCpuTime() - start, std::chrono::seconds (1));

        juce::MemoryBlock after;
        plugin->getStateInformation (after);

        if (! c.accepted)
            EXPECT_EQ (after, before);
        else
            EXPECT_EQ (after != before, c.changesNewInstance);

        // A whole saved state comes back byte for byte, ahead of the wrapper's own block.
        if (c.name == "saved-state.quorvel")
            EXPECT_EQ (componentState (*plugin).substr (0, c.bytes.size()), c.bytes);
    }
}
