#include "processor/QuorvelAudioProcessor.h"

#include <new>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // An exception must not escape into the host.
    try
    {
        return new QuorvelAudioProcessor();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
