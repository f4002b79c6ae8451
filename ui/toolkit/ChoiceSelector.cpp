/*
 * Lays out one button per option of a list in a column and paints them through the
 * IChoiceSelectorPaint methods, which a subclass may override. Given a parameter, the selector
 * owns a ChoiceParameterModel, builds its buttons from the model's tree and starts the polling.
 * Given a bare list, whoever owns the list handles the selection. A click on a button writes a
 * selection request into its option tree, and a button repaints whenever its option's selected
 * flag changes.
 */
#include "ui/toolkit/ChoiceSelector.h"

#include "ui/toolkit/ToolkitIdentifiers.h"

namespace exl
{
ChoiceSelector::ChoiceSelector (juce::RangedAudioParameter* parameter)
    : model (std::make_unique<ChoiceParameterModel> (parameter))
{
    createOptionButtons (model->getTree());
    model->startPolling();
}

ChoiceSelector::ChoiceSelector (juce::ValueTree list)
{
    createOptionButtons (std::move (list));
}

// The buttons are destroyed before the model whose tree holds the options their callbacks watch.
ChoiceSelector::~ChoiceSelector()
{
    for (auto& button : buttons)
        button.reset();
    buttons.clear();
    model.reset();
}

void ChoiceSelector::createOptionButtons (juce::ValueTree list)
{
    for (auto option : list)
    {
        // Every button paints through this object, so a subclass that overrides paintOption
        // restyles all the buttons.
        auto& button = buttons.emplace_back (std::make_unique<OptionSelectionButton> (option, static_cast<IChoiceSelectorPaint&> (*this)));
        addAndMakeVisible (*button);
    }
}

void ChoiceSelector::paint (juce::Graphics& g)
{
    paintBackground (g, getLocalBounds().toFloat());
}

void ChoiceSelector::resized()
{
    auto area = getLocalBounds().reduced (margin);
    area.setSize (std::max (0, area.getWidth()), std::max (0, area.getHeight()));

    const auto n = (int) buttons.size();
    // With an area 100 pixels tall, a gap of 4 and three buttons, each button is (100 - 8) / 3 =
    // 30 pixels tall, placed at 0, 34 and 68, with 2 pixels left over below.
    const auto height = n >= 2 ? (area.getHeight() - (n - 1) * gap) / n : area.getHeight();

    // Pixels left over by the division stay empty at the bottom.
    for (auto& button : buttons)
    {
        button->setBounds (area.removeFromTop (height));
        area.removeFromTop (gap);
    }
}

void ChoiceSelector::paintBackground (juce::Graphics&, juce::Rectangle<float>)
{
}

void ChoiceSelector::paintOption (juce::Graphics& g, const juce::Rectangle<float>& bounds, const juce::String& text,
                                  bool mouseOver, bool selected)
{
    // Hovering wins over being selected.
    g.setColour (juce::Colour (mouseOver ? hoveredOptionColour : selected ? selectedOptionColour : optionColour));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (juce::Colours::white);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

//==============================================================================
ChoiceSelector::OptionSelectionButton::OptionSelectionButton (juce::ValueTree option, IChoiceSelectorPaint& painterToUse)
    : painter (painterToUse),
      clickListener (*this),
      repaintListener (*this),
      callbacks (std::make_unique<ValueTreeCallbacks> (option))
{
    // The option tree is captured by value, and the request is written as a property on the option
    // itself. Only a release of the left button writes it.
    clickListener.onClick = [option] (const juce::ModifierKeys& modifiers) mutable
    {
        if (modifiers.isLeftButtonDown())
            option.setProperty (SelectionModel_RequestSelection, true, nullptr);
    };

    callbacks->addCallback (SelectionModel_Selected, [this] (juce::var value)
                            {
                                selected = static_cast<bool> (value);
                                repaint();
                            },
                            true);
    callbacks->addCallback (ChoiceParameterModel_Choice_Text, [this] (juce::var value) { setName (value.toString()); }, true);
}

ChoiceSelector::OptionSelectionButton::~OptionSelectionButton()
{
    callbacks.reset();
}

void ChoiceSelector::OptionSelectionButton::paint (juce::Graphics& g)
{
    painter.paintOption (g, getLocalBounds().toFloat(), getName(), isMouseOver (true), selected);
}
} // namespace exl
