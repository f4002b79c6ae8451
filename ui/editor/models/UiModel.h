#pragma once

#include "ui/toolkit/SelectionModel.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace qvl
{
// The editor's own state as opposed to parameters: the tree "QuorvelUiModel" with the expanded
// areas, the user's scale and theme colour, the wrapper type, the tooltip line and the hovered
// parameter; its children are the "Scale" and "ThemeColour" choice lists.
class UiModel
{
public:
    // The default scale is stored when the settings file holds no usable "Scale".
    explicit UiModel (double defaultScale);
    ~UiModel();

    juce::ValueTree getTree() const { return tree; }

    // Copies the chosen entry's "value" into the bound property of the UI model.
    class SelectionModel : public exl::SelectionModelListener
    {
    public:
        SelectionModel (juce::ValueTree uiModel, juce::ValueTree choiceList, const juce::Identifier& property);
        ~SelectionModel() override;

        void selectionChanged (juce::ValueTree chosen) override;
        void requestSelection (juce::ValueTree option) { selection->requestSelection (option); }

    private:
        juce::ValueTree uiModel;
        juce::Identifier property;
        std::unique_ptr<exl::SelectionModel> selection;
    };

private:
    std::unique_ptr<SelectionModel> scaleSelection;
    std::unique_ptr<SelectionModel> themeColourSelection;
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE (UiModel)
};
} // namespace qvl
