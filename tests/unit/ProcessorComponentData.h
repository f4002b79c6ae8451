/*
 * Gives editor-side code a component data object backed by a real processor with no editor:
 * parameter identifiers and parameter objects come from the processor, while the five models are
 * empty trees owned here and every voice position is zero. GestureRecorder attaches a listener to
 * each parameter the processor lists by identifier and appends every begin, value and end callback
 * to one shared event list in arrival order. gestures then reads that list back as begin, value,
 * end triplets of one identifier each. Both classes keep references to the processor, which must
 * outlive them.
 */
#pragma once

#include "processor/QuorvelAudioProcessor.h"
#include "ui/editor/ComponentData.h"

#include <memory>
#include <vector>

namespace quorvel::test
{
// The component data of a real processor without an editor: enough for the editor's
// parameter operations, with empty trees and no positions.
class ProcessorComponentData : public qvl::IComponentData, private qvl::IVectorSpaceAccess
{
public:
    // Holds only a reference to the processor; the trees and the zero array below belong to this
    // object.
    explicit ProcessorComponentData (QuorvelAudioProcessor& processorToUse) : processor (processorToUse) {}

    // juce::ValueTree is a shared handle, so what a caller writes through a returned tree lands in
    // the member and is seen by later calls.
    juce::ValueTree getParameterValuesModel() override { return values; }
    juce::ValueTree getMonoModulatorsModel() override { return mono; }
    juce::ValueTree getPresetTree() override { return presets; }
    juce::ValueTree getUiModel() override { return ui; }
    juce::ValueTree getModulationsModel() override { return modulations; }
    std::vector<juce::Identifier> getParameterIds() override { return processor.getParameterIds(); }
    exl::Parameter* getParameter (const juce::Identifier& id) override { return processor.getParameter (id); }
    // Private inheritance keeps the position methods off the public interface; this accessor is
    // the only way to reach them.
    qvl::IVectorSpaceAccess& getVectorSpaceAccess() override { return *this; }

private:
    // Both methods ignore the index and build their result from the same zero array, so every
    // voice of every space sits at the origin.
    Positions getBaseVoicePositions (int) override { return { zeros, qvl::maxVoices }; }
    Positions getVoicePositions (int) override { return { zeros, qvl::maxVoices }; }

    QuorvelAudioProcessor& processor;
    // Each tree carries only its type name, with no children or properties.
    juce::ValueTree values { "ParameterValuesModel" }, mono { "MonoModulatorsModel" }, presets { "Presets" },
        ui { "QuorvelUiModel" }, modulations { "ModulationsModel" };
    // The empty braces zero every element.
    float zeros[qvl::maxVoices] {};
};

// Records, on the parameter objects themselves (host-visible or not), every gesture and
// value change in order.
class GestureRecorder
{
public:
    // One recorded callback; value is the parameter's new value for 'v' events and 0 for gesture
    // events.
    struct Event
    {
        juce::String id;
        char kind; // 'b' begin, 'v' value, 'e' end
        float value;
    };

    // One watcher for each identifier from getParameterIds, which includes parameters that are not
    // host-visible; each watcher removes itself from its parameter on destruction.
    explicit GestureRecorder (QuorvelAudioProcessor& processor)
    {
        for (const auto& id : processor.getParameterIds())
            watchers.push_back (std::make_unique<Watcher> (*this, *processor.getParameter (id), id.toString()));
    }

    // The identifiers of the gestures in order, checking each is begin, one value, end.
    std::vector<juce::String> gestures (bool& wellFormed) const
    {
        std::vector<juce::String> ids;
        // A count not divisible by three is ill-formed at once; no events at all gives true and an
        // empty list.
        wellFormed = events.size() % 3 == 0;
        // The loop stops after the first bad triplet, whose identifier has still been pushed.
        for (size_t i = 0; wellFormed && i < events.size(); i += 3)
        {
            wellFormed = events[i].kind == 'b' && events[i + 1].kind == 'v' && events[i + 2].kind == 'e'
                         && events[i].id == events[i + 1].id && events[i].id == events[i + 2].id;
            ids.push_back (events[i].id);
        }
        return ids;
    }

    // Public, so tests can read or clear the raw sequence directly.
    std::vector<Event> events;

private:
    // Forwards one parameter's listener callbacks into the owner's shared events, tagging each
    // with the identifier given at construction, since the callbacks carry only an index.
    struct Watcher : juce::AudioProcessorParameter::Listener
    {
        Watcher (GestureRecorder& ownerToTell, juce::AudioProcessorParameter& parameterToWatch, juce::String idToRecord)
            : owner (ownerToTell), parameter (parameterToWatch), id (std::move (idToRecord))
        {
            parameter.addListener (this);
        }
        ~Watcher() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override { owner.events.push_back ({ id, 'v', value }); }
        void parameterGestureChanged (int, bool starting) override { owner.events.push_back ({ id, starting ? 'b' : 'e', 0.0f }); }

        GestureRecorder& owner;
        juce::AudioProcessorParameter& parameter;
        juce::String id;
    };

    // Held by unique_ptr, so each watcher keeps a fixed address while it is registered as a
    // listener, even as the vector grows.
    std::vector<std::unique_ptr<Watcher>> watchers;
};
} // namespace quorvel::test
