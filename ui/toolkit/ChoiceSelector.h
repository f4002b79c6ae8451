#pragma once

#include "ui/toolkit/ChoiceParameterModel.h"
#include "ui/toolkit/MouseHelpers.h"
#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace exl
{
// How a choice selector draws; a subclass replaces it to restyle the options.
class IChoiceSelectorPaint
{
public:
    virtual ~IChoiceSelectorPaint() = default;
    virtual void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds) = 0;
    virtual void paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                              bool mouseOver, bool selected) = 0;
};

// A column of option buttons, top to bottom: over a choice parameter (with a model of its
// own) or over any list of options whose owner keeps its selection model.
class ChoiceSelector : public juce::Component,
                       private IChoiceSelectorPaint
{
public:
    class OptionSelectionButton;
    using OptionButtons = std::vector<std::unique_ptr<OptionSelectionButton>>;

    explicit ChoiceSelector (juce::RangedAudioParameter* parameter);
    explicit ChoiceSelector (juce::ValueTree list);
    ~ChoiceSelector() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    ChoiceParameterModel* getModel() const noexcept { return model.get(); }
    const OptionButtons& getButtons() const noexcept { return buttons; }

    static constexpr juce::uint32 optionColour = 0xFFAF4B51;
    static constexpr juce::uint32 selectedOptionColour = 0xFF7D3539;
    static constexpr juce::uint32 hoveredOptionColour = 0xFF913E43;

protected:
    void createOptionButtons (juce::ValueTree list);

    void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds) override;
    void paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                      bool mouseOver, bool selected) override;

    // Vertical space between two buttons and around all of them, in pixels.
    int gap = 0;
    int margin = 0;

private:
    std::unique_ptr<ChoiceParameterModel> model;
    OptionButtons buttons;

    JUCE_DECLARE_NON_COPYABLE (ChoiceSelector)
};

// One option: a left click requests its selection; it shows the option's text and selection.
class ChoiceSelector::OptionSelectionButton : public juce::Component
{
public:
    OptionSelectionButton (juce::ValueTree option, IChoiceSelectorPaint& painter);
    ~OptionSelectionButton() override;

    void paint (juce::Graphics& g) override;

    bool isSelected() const noexcept { return selected; }

private:
    IChoiceSelectorPaint& painter;
    MouseClickListener clickListener;
    MouseEventRepaint repaintListener;
    bool selected = false;
    std::unique_ptr<ValueTreeCallbacks> callbacks;

    JUCE_DECLARE_NON_COPYABLE (OptionSelectionButton)
};
} // namespace exl
