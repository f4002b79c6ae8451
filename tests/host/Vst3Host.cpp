#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace quorvel::test
{
juce::PluginDescription describeQuorvelVst3()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, QUORVEL_VST3_PATH);
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadQuorvelVst3 (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describeQuorvelVst3(), sampleRate, blockSize, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;
    return nullptr;
}

juce::AudioProcessorParameter* findParameterWithIdentifier (juce::AudioPluginInstance& plugin, const juce::String& identifier)
{
    // JUCE's VST3 wrapper numbers a parameter by its identifier's hash, top bit cleared.
    const auto vst3Id = juce::String ((juce::uint32) identifier.hashCode() & 0x7fffffffu);

    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vst3Id)
                return parameter;
    return nullptr;
}
} // namespace quorvel::test

int main (int argc, char** argv)
{
    // A bare X server without a window manager answers some of JUCE's window requests with
    // errors that Xlib's default handler would turn into an exit.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
