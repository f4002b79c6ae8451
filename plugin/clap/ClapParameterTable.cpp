/*
 * Builds one Record per processor parameter in the constructor: a CLAP id hashed from the
 * parameter's ID text, a step count and a bypass flag. It also builds an id-sorted index list for
 * lookup. getInfo describes a record to the host and hands out the record's address as its cookie,
 * and find maps ids and cookies back to records. The record array is allocated once, so those
 * addresses stay fixed. toClapValue and toNormalisedValue convert between JUCE's 0–1 values and
 * CLAP values, which run 0..steps-1 for stepped parameters and 0..1 otherwise.
 */
#include "plugin/clap/ClapParameterTable.h"

#include <algorithm>
#include <cmath>

namespace exl
{
namespace
{
// More steps than this and a host list of them makes no sense: the parameter is offered
// as continuous.
constexpr int maximumSteps = 4096;

void copyText (const juce::String& text, char* destination, size_t capacity)
{
    if (capacity == 0)
        return;

    // Cut at a character boundary so that the host never gets half a UTF-8 sequence.
    auto source = text;
    // For example, "abcé" is 5 bytes; with capacity 4 only 3 bytes fit, so é is dropped whole and
    // "abc" is copied.
    while (source.getNumBytesAsUTF8() > capacity - 1)
        source = source.dropLastCharacters (1);

    source.copyToUTF8 (destination, capacity);
}

juce::String getModulePath (const juce::AudioProcessor& processor, const juce::AudioProcessorParameter& parameter)
{
    juce::StringArray names;
    // The names of the groups that hold the parameter are joined with slashes; an ungrouped
    // parameter gets an empty path.
    for (const auto* group : processor.getParameterTree().getGroupsForParameter (const_cast<juce::AudioProcessorParameter*> (&parameter)))
        names.add (group->getName());

    return names.joinIntoString ("/");
}
} // namespace

ClapParameterTable::ClapParameterTable (juce::AudioProcessor& processorToUse)
    : processor (processorToUse)
{
    const auto* bypass = processor.getBypassParameter();
    const auto& parameters = processor.getParameters();

    numRecords = (size_t) parameters.size();
    records = std::make_unique<Record[]> (numRecords);

    for (size_t i = 0; i < numRecords; ++i)
    {
        auto* parameter = parameters.getUnchecked ((int) i);
        auto& record = records[i];
        record.parameter = parameter;
        record.id = makeId (*parameter);
        record.isBypass = parameter == bypass;

        const auto steps = parameter->getNumSteps();
        // Bypass is always a two-step switch. A discrete or boolean parameter keeps its step count
        // only within 2..4096. Every other parameter keeps steps 0, which means continuous.
        if (record.isBypass)
            record.steps = 2;
        else if ((parameter->isDiscrete() || parameter->isBoolean()) && steps >= 2 && steps <= maximumSteps)
            record.steps = steps;

        byId.emplace_back (record.id, i);
    }

    // The sort lets find binary-search. Pairs sort by id and then index, so for a repeated id find
    // returns the lowest-index record.
    std::sort (byId.begin(), byId.end());
    duplicateIds = std::adjacent_find (byId.begin(), byId.end(), [] (const auto& a, const auto& b) { return a.first == b.first; })
                   != byId.end();
    jassert (! duplicateIds);
}

clap_id ClapParameterTable::makeId (const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
    // A parameter without an ID string hashes its index as text.
    const auto text = withId != nullptr ? withId->paramID : juce::String (parameter.getParameterIndex());
    // Clearing the top bit keeps every id below 0x80000000, so no id equals CLAP_INVALID_ID.
    return (clap_id) text.hashCode() & 0x7fffffffu;
}

ClapParameterTable::Record* ClapParameterTable::atIndex (int index) const noexcept
{
    // A negative or out-of-range index gives nullptr.
    return juce::isPositiveAndBelow (index, (int) numRecords) ? &records[(size_t) index] : nullptr;
}

ClapParameterTable::Record* ClapParameterTable::find (clap_id id, const void* cookie) const noexcept
{
    // A cookie is the record itself, as handed out in the parameter info; trust it only
    // when it names the same id.
    if (cookie != nullptr)
    {
        // Unsigned, so that an address below the block wraps to a large offset.
        const auto offset = reinterpret_cast<uintptr_t> (cookie) - reinterpret_cast<uintptr_t> (records.get());
        // The cookie is used only if it falls exactly on a record inside the array and that record
        // has the same id. Otherwise the id search decides.
        const auto index = offset / sizeof (Record);
        if (offset % sizeof (Record) == 0 && index < numRecords && records[index].id == id)
            return &records[index];
    }

    const auto it = std::lower_bound (byId.begin(), byId.end(), id, [] (const auto& entry, clap_id value) { return entry.first < value; });
    return it != byId.end() && it->first == id ? &records[it->second] : nullptr;
}

bool ClapParameterTable::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= numRecords)
        return false;

    const auto& record = records[index];
    const auto& parameter = *record.parameter;

    // Zeroing first makes flags start empty and leaves unused fields at 0.
    info = {};
    info.id = record.id;
    info.cookie = const_cast<Record*> (&record);

    if (parameter.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    if (record.isBypass)
        info.flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
    else if (record.steps > 0)
        info.flags |= CLAP_PARAM_IS_STEPPED | (parameter.isBoolean() ? 0u : (uint32_t) CLAP_PARAM_IS_ENUM);

    copyText (parameter.getName (CLAP_NAME_SIZE), info.name, sizeof (info.name));
    copyText (getModulePath (processor, parameter), info.module, sizeof (info.module));

    info.min_value = 0.0;
    // For example, 3 steps give the range 0..2.
    info.max_value = record.steps > 0 ? (double) (record.steps - 1) : 1.0;
    info.default_value = toClapValue (record, parameter.getDefaultValue());
    return true;
}

double ClapParameterTable::toClapValue (const Record& record, float normalisedValue) noexcept
{
    // NaN or infinity becomes 0. With 3 steps, 0.5 maps to round(1.0) = 1 and 0.6 maps to
    // round(1.2) = 1.
    const auto value = juce::jlimit (0.0, 1.0, std::isfinite (normalisedValue) ? (double) normalisedValue : 0.0);

    if (record.steps > 0)
        return std::round (value * (record.steps - 1));

    return value;
}

float ClapParameterTable::toNormalisedValue (const Record& record, double clapValue) noexcept
{
    if (record.steps > 0)
    {
        const auto last = (double) (record.steps - 1);
        // For example, with 3 steps a host value of 1.4 rounds to 1 and gives 0.5, while 7 is
        // clamped to 2 and gives 1.0.
        return (float) (juce::jlimit (0.0, last, std::round (clapValue)) / last);
    }

    return (float) juce::jlimit (0.0, 1.0, clapValue);
}
} // namespace exl
