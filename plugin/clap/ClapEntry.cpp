#include "plugin/clap/ClapAbi.h"
#include "plugin/clap/ClapProcessorWrapper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace qvl
{
namespace
{
const char* const features[] = { "audio-effect", "stereo", nullptr };

const clap_plugin_descriptor_t descriptor {
    CLAP_VERSION_VALUE,
    "com.zuvoaudio.quorvel",
    "Quorvel",
    "ZuvoAudio",
    "",
    "",
    "",
    QUORVEL_VERSION,
    "",
    features,
};

// JUCE starts with the first instance and stops with the last, so the entry itself has
// nothing to set up; repeated calls are as harmless as the first.
bool CLAP_ABI entryInit (const char*)
{
    return true;
}

void CLAP_ABI entryDeinit()
{
}

uint32_t CLAP_ABI getPluginCount (const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* CLAP_ABI getPluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin_t* CLAP_ABI createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (pluginId == nullptr || std::strcmp (pluginId, descriptor.id) != 0)
    {
        // One line whatever the host passed: control characters in the id are masked.
        std::string shown (pluginId != nullptr ? pluginId : "(null)");
        shown = shown.substr (0, 200);
        std::replace_if (shown.begin(), shown.end(), [] (char c) { return (unsigned char) c < 0x20; }, '?');

        std::printf ("Quorvel: warning: no plug-in with id \"%s\" here, only \"%s\"\n", shown.c_str(), descriptor.id);
        std::fflush (stdout);
        return nullptr;
    }

    return exl::ClapProcessorWrapper::create (host, &descriptor, &createPluginFilter);
}

const clap_plugin_factory_t factory { getPluginCount, getPluginDescriptor, createPlugin };

const void* CLAP_ABI getFactory (const char* factoryId)
{
    return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace
} // namespace qvl

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_VALUE, qvl::entryInit, qvl::entryDeinit, qvl::getFactory };
