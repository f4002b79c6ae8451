/*
 * Defines each property identifier once, at static initialisation, so every user of the header
 * compares against the same objects.
 */
#include "presets/zdm/TreeProperties.h"

namespace zdm::properties
{
const juce::Identifier fileType ("file_type");
const juce::Identifier dirOpen ("dir_open");
const juce::Identifier name ("name");
const juce::Identifier path ("path");
const juce::Identifier selectionMode ("selection_mode");
const juce::Identifier isSelected ("is_selected");
const juce::Identifier requestSelection ("request_selection");
} // namespace zdm::properties
