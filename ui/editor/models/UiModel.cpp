/*
 * Builds the UI-model tree with defaults, then restores scale and theme colour from the settings
 * file. Each of the two choice lists is a child of the tree and is watched by a SelectionModel,
 * which copies the selected entry's value back into the tree property of the same name.
 */
#include "ui/editor/models/UiModel.h"

#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/SettingsFile.h"
#include "ui/editor/models/UiIdentifiers.h"
#include "ui/editor/models/UserScale.h"
#include "ui/toolkit/ToolkitIdentifiers.h"


namespace qvl
{
namespace
{
struct ScaleRow
{
    const char* text;
    double value;
};

// Entries of the scale choice list; their values span 0.5..2.0, the same range userScale accepts.
constexpr ScaleRow scaleRows[] { { "50%", 0.5 }, { "75%", 0.75 }, { "100%", 1.0 }, { "125%", 1.25 },
                                 { "150%", 1.5 }, { "175%", 1.75 }, { "200%", 2.0 } };

struct ColourRow
{
    const char* text;
    juce::uint32 argb;
};

// Entries of the theme-colour list; each ARGB value is put into the tree as hex text, the form in
// which the stored setting is compared.
constexpr ColourRow colourRows[] { { "Crimson", 0xFF642B36 }, { "Orange", 0xFFA66643 }, { "Tan", 0xFF907B5B },
                                   { "Blue", 0xFF425C7F },    { "Green", 0xFF2B4F32 },  { "Pink", 0xFFA8658E },
                                   { "Violet", 0xFF8E6B90 } };

juce::ValueTree makeChoice (const juce::String& text, const juce::var& value)
{
    juce::ValueTree choice (ui::choiceType);
    choice.setProperty (ui::choiceText, text, nullptr);
    choice.setProperty (ui::choiceValue, value, nullptr);
    return choice;
}
} // namespace

UiModel::UiModel (double defaultScale) : tree (ui::uiModelType)
{
    tree.setProperty (ui::transformEditorExpanded, false, nullptr);
    tree.setProperty (ui::lfoEditorExpanded, false, nullptr);
    // Set as hex text first, so the property holds a value even when no stored colour matches a
    // row.
    tree.setProperty (ui::themeColour, juce::String::toHexString ((int) defaultThemeColour.getARGB()), nullptr);

    auto settings = createSettings();

    // A stored scale that is no plain number within range is ignored, not copied.
    const auto storedScale = readSetting (*settings, ui::scale);
    // The stored text itself is copied, not the parsed number; a stored "1.3" passes and is kept
    // even though no row matches it.
    if (userScale::parse (storedScale).has_value())
        tree.setProperty (ui::scale, storedScale, nullptr);
    else
        tree.setProperty (ui::scale, defaultScale, nullptr);

    juce::ValueTree scaleList (ui::scale);
    tree.appendChild (scaleList, nullptr);
    scaleSelection = std::make_unique<SelectionModel> (tree, scaleList, ui::scale);

    // Reads the property back through var conversion, so a stored string "1.25" becomes 1.25 and
    // selects the 125% row; approximatelyEqual on floats tolerates small rounding.
    const auto currentScale = (float) (double) tree.getProperty (ui::scale);
    for (const auto& row : scaleRows)
    {
        auto choice = makeChoice (row.text, row.value);
        scaleList.appendChild (choice, nullptr);
        if (juce::approximatelyEqual ((float) row.value, currentScale))
            scaleSelection->requestSelection (choice);
    }

    juce::ValueTree colourList (ui::themeColour);
    tree.appendChild (colourList, nullptr);
    themeColourSelection = std::make_unique<SelectionModel> (tree, colourList, ui::themeColour);

    const auto storedColour = readSetting (*settings, ui::themeColour).toString();
    for (const auto& row : colourRows)
    {
        const auto value = juce::String::toHexString ((int) row.argb);
        auto choice = makeChoice (row.text, value);
        colourList.appendChild (choice, nullptr);
        // An exact text match against each row's hex; a stored colour that matches no row leaves
        // the default in the tree and nothing selected.
        if (storedColour == value)
            themeColourSelection->requestSelection (choice);
    }
}

UiModel::~UiModel()
{
    // The tree first, then the colour and scale selection models.
    tree = {};
    themeColourSelection.reset();
    scaleSelection.reset();
}

//==============================================================================
UiModel::SelectionModel::SelectionModel (juce::ValueTree uiModelTree, juce::ValueTree choiceList, const juce::Identifier& boundProperty)
    : exl::SelectionModelListener (choiceList),
      uiModel (std::move (uiModelTree)),
      property (boundProperty),
      selection (std::make_unique<exl::SelectionModel> (choiceList))
{
}

UiModel::SelectionModel::~SelectionModel() = default;

void UiModel::SelectionModel::selectionChanged (juce::ValueTree chosen)
{
    // Only a selection counts; a deselection notice leaves the property as it is.
    if ((bool) chosen.getProperty (exl::SelectionModel_Selected))
        uiModel.setProperty (property, chosen.getProperty (ui::choiceValue), nullptr);
}
} // namespace qvl
