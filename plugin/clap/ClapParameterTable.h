#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace exl
{
// The processor's host-visible parameters as CLAP sees them: ids, infos and value
// conversions. Built once on the main thread; lookups afterwards take no lock and allocate
// nothing, so `process` can use them.
class ClapParameterTable
{
public:
    struct Record
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        clap_id id = CLAP_INVALID_ID;
        // Stepped parameters are offered as their step index, 0 .. steps - 1; the others
        // as their normalised value.
        int steps = 0;
        bool isBypass = false;
        // Set when a host value reached the parameter and its listeners have not heard of it.
        std::atomic<bool> changedByHost { false };
    };

    explicit ClapParameterTable (juce::AudioProcessor& processor);

    // The id JUCE's VST3 wrapper gives the same parameter, so that hosts see one number in
    // both formats: the hash of the parameter's string identifier without its top bit.
    static clap_id makeId (const juce::AudioProcessorParameter& parameter);

    size_t size() const noexcept { return numRecords; }
    Record* atIndex (int index) const noexcept;
    Record* find (clap_id id, const void* cookie = nullptr) const noexcept;
    bool hasDuplicateIds() const noexcept { return duplicateIds; }

    bool getInfo (uint32_t index, clap_param_info_t& info) const;

    static double toClapValue (const Record& record, float normalisedValue) noexcept;
    static float toNormalisedValue (const Record& record, double clapValue) noexcept;

    template <typename Callback>
    void forEach (Callback&& callback) const
    {
        for (size_t i = 0; i < numRecords; ++i)
            callback (records[i]);
    }

private:
    juce::AudioProcessor& processor;
    // One block, so that a cookie is checked by its address alone.
    size_t numRecords = 0;
    std::unique_ptr<Record[]> records;
    // (id, index into records), sorted by id.
    std::vector<std::pair<clap_id, size_t>> byId;
    bool duplicateIds = false;
};
} // namespace exl
