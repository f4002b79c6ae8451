#pragma once

#include "dsp/effects/EffectWords.h"
#include "dsp/modulation/ModulatedParameters.h"
#include "dsp/modulation/VectorSpaceProcessor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace qvl
{
// What the parameter set of every effect has in common: its slot, the slot's processor
// objects in use, and the per-chunk update that computes the per-voice values of its
// continuous parameters and pushes them into those objects. `Set` supplies the effect's own
// parts:
// - writeVoices (voiceCount): the values into voices 0 .. voiceCount - 1 of the objects in use;
// - applySettings(), when it has choices: its current choice settings onto the objects in use.
template <typename Set, typename Processor>
class EffectParameterSet
{
public:
    // Links the set to the slot's first object and the number in use (message thread, no
    // block running); the objects in use take the set's current choice settings.
    void setInstances (Processor* first, int count) noexcept
    {
        instances = first;
        instanceCount = first != nullptr ? (size_t) std::max (count, 0) : 0;
        self().applySettings();
    }

    // Per chunk, before process: the per-voice values from the three vector spaces (a
    // pointer to the first) into the voices below voiceCount (limited to 0..16).
    void update (const VectorSpaceProcessor* spaces, int voiceCount) noexcept
    {
        for (size_t i = 0; i < numModulated; ++i)
            modulated[i]->computeModulatedValues (spaces);

        self().writeVoices (std::clamp (voiceCount, 0, maxVoices));
    }

    // The same for the first space's voice count.
    void update (const VectorSpaceProcessor* spaces) noexcept
    {
        update (spaces, (int) std::min<uint64_t> (spaces[0].voiceCount, (uint64_t) maxVoices));
    }

    int getSlot() const noexcept { return slotIndex; }

    Processor* instances = nullptr;
    size_t instanceCount = 0;

    EffectParameterSet (const EffectParameterSet&) = delete;
    EffectParameterSet& operator= (const EffectParameterSet&) = delete;

protected:
    EffectParameterSet (int slotToUse, const juce::String& effectWordToUse) : slotIndex (slotToUse), effectWord (effectWordToUse) {}
    ~EffectParameterSet() = default;

    // The identifier of one of the slot's parameters.
    ParameterId idFor (const juce::String& parameterWord) const { return makeEffectParameterId (effectWord, parameterWord, slotIndex); }

    // The continuous parameters, which the update brings up to date (constructor only).
    void setModulatedParameters (std::initializer_list<DspParameter*> parameters) noexcept
    {
        numModulated = std::min (parameters.size(), modulated.size());
        std::copy_n (parameters.begin(), numModulated, modulated.begin());
    }

    // Declares one of the slot's choices, named after its identifier's base; its value
    // reaches the set through the callback.
    ParameterId declareChoice (ParameterDirectors directors,
                               const juce::String& parameterWord,
                               const juce::StringArray& texts,
                               exl::ValueCallback callback) const
    {
        auto id = idFor (parameterWord);
        auto& spec = directors.visible.addChoice (id.toIdentifier(), texts, 0);
        spec.name = id.base;
        spec.valueCallback = std::move (callback);
        return id;
    }

    template <typename Function>
    void forEachInstance (Function&& function) noexcept
    {
        for (size_t k = 0; k < instanceCount; ++k)
            function (instances[k]);
    }

    // For sets without choices.
    void applySettings() noexcept {}

private:
    Set& self() noexcept { return static_cast<Set&> (*this); }

    const int slotIndex;
    const juce::String& effectWord;
    std::array<DspParameter*, 3> modulated {};
    size_t numModulated = 0;
};
} // namespace qvl
