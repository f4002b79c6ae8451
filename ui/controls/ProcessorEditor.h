#pragma once

#include "ui/controls/DropDownButton.h"
#include "ui/controls/IconButton.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/Tooltips.h"
#include "ui/toolkit/PixelCache.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <array>
#include <memory>

namespace qvl
{
// The effect area: the three slots side by side, each with its type drop-down, the editor of
// the effect it holds (replaced whenever the slot's type changes, whoever changes it) and the
// arrows that move the effect to a neighbour.
class ProcessorEditor : public juce::Component
{
public:
    explicit ProcessorEditor (IComponentData& data);
    ~ProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    // The background as the cache holds it, drawn directly.
    void paintBackground (juce::Graphics& g);
    exl::PixelCache backgroundCache;
    void resized() override;
    void lookAndFeelChanged() override;

    // What an empty slot shows: its name, "Effect Slot <n>".
    class NoneEditor : public juce::Component
    {
    public:
        explicit NoneEditor (const juce::String& name) : juce::Component (name) {}
        void paint (juce::Graphics& g) override;
        static std::unique_ptr<juce::Component> create (IComponentData& data, int slot);
    };

    struct EffectSection
    {
        EffectSection (IComponentData& data, const juce::Identifier& typeParameterId);

        // Drop-down on top, the editor below it with the arrows over its top corners.
        void layout (juce::Rectangle<int>& area);

        EffectSlotDropDownButton typeDropDown;
        std::unique_ptr<juce::Component> editor;
        IconButton leftArrow;
        IconButton rightArrow;
        Tooltips tooltips;
    };

    // Puts the editor of the type value's effect into the slot's section, deleting the old one.
    void updateSlotEditor (EffectSection& section, int slot, float typeValue);

    EffectSection& getSection (int slot) noexcept { return *sections[(size_t) slot]; }

private:
    IComponentData& data;
    exl::ValueTreeCallbacks typeCallbacks;
    std::array<std::unique_ptr<EffectSection>, 3> sections;
    Tooltips tooltips;

    JUCE_DECLARE_NON_COPYABLE (ProcessorEditor)
};
} // namespace qvl
