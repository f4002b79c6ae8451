/*
 * Helpers that reach the built plug-in only as a VST3 host would. They describe and load it from
 * its bundle path, and look up parameters either by display name or by the VST3 number derived
 * from an identifier. They also read or write the plug-in's own state document by unwrapping or
 * wrapping the XML-and-base64 envelope used by getStateInformation and setStateInformation.
 * Writing stores the document's bytes as the IComponent text, and reading recovers them up to the
 * first zero byte, so the two round-trip any document without a zero byte.
 */
#include "Vst3Host.h"

#include <algorithm>
#include <iostream>

namespace quorvel::test
{
juce::PluginDescription describeQuorvelVst3 (const juce::String& path)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, path);
    // Only the first type found in the bundle is used; when there is none, an empty description is
    // passed on to the loader.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadQuorvelVst3 (double sampleRate, int blockSize, const juce::String& path)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describeQuorvelVst3 (path), sampleRate, blockSize, error);
    if (instance == nullptr)
        std::cerr << "cannot load " << path << ": " << error << std::endl;
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Names are compared as read with a 1024-character limit, and the first match wins; null when
    // none matches.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;
    return nullptr;
}

juce::AudioProcessorParameter* findParameterWithIdentifier (juce::AudioPluginInstance& plugin, const juce::String& identifier)
{
    // JUCE's VST3 wrapper numbers a parameter by its identifier's hash, top bit cleared.
    const auto vst3Id = juce::String ((juce::uint32) identifier.hashCode() & 0x7fffffffu);

    // Only hosted parameters carry a VST3 parameter ID, so any other parameter is skipped; null
    // when no ID matches.
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == vst3Id)
                return parameter;
    return nullptr;
}

juce::String readStateDocument (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    const auto head = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // Empty unless the state is the XML envelope and has an IComponent child.
    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    if (! component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText()))
        return {};

    // The document ends where the wrapper's own data begins.
    const auto* bytes = static_cast<const char*> (component.getData());
    // With no zero byte, the whole decoded block is taken as the document.
    const auto length = std::find (bytes, bytes + component.getSize(), '\0') - bytes;
    return juce::String::fromUTF8 (bytes, (int) length);
}

void writeStateDocument (juce::AudioPluginInstance& plugin, const juce::String& document)
{
    // No terminating zero is written, so readStateDocument reads the whole block back.
    juce::MemoryBlock component (document.toRawUTF8(), document.getNumBytesAsUTF8());
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (head, state);
    plugin.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace quorvel::test
