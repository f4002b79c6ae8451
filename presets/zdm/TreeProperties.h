#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Property names of directory trees, shared by the model, its synchronisation, the selection
// model and every view.
namespace zdm::properties
{
extern const juce::Identifier fileType;
extern const juce::Identifier dirOpen;
extern const juce::Identifier name;
extern const juce::Identifier path;
extern const juce::Identifier selectionMode;
extern const juce::Identifier isSelected;
extern const juce::Identifier requestSelection;
} // namespace zdm::properties

namespace zdm
{
// Values of "file_type".
enum FileType
{
    folderNode = 1,
    otherNode = 2
};
} // namespace zdm
