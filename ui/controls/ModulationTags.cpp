/*
 * Tags controls with the properties that the modulations overlay uses to find them, and lists the
 * child types of a value tree.
 */
#include "ui/controls/ModulationTags.h"

namespace qvl
{
const juce::String modulationsOverlayParameter ("ModulationsOverlayParameter");
const juce::String modulationsOverlayModulator ("ModulationsOverlayModulator");

void tagModulatorComponent (juce::Component& component, MonoModulatorId source)
{
    const auto index = static_cast<int> (source);
    // An index outside the name table leaves the component untagged, so the table is never read
    // past its end.
    if (index >= 0 && index < numMonoModulators)
        component.getProperties().set (juce::Identifier (modulationsOverlayModulator), juce::String (monoModulatorNames[index].name));
}

void tagVectorSpaceComponent (juce::Component& component, int polySource)
{
    if (polySource >= 0 && polySource < numPolyModulators)
        component.getProperties().set (juce::Identifier (modulationsOverlayModulator),
                                       juce::String (polyModulatorNames[polySource].name));
}

std::vector<juce::String> getChildTypeNames (const juce::ValueTree& tree)
{
    std::vector<juce::String> names;
    if (! tree.isValid())
        return names;

    names.reserve ((size_t) tree.getNumChildren());
    // The types come back in child order. The overlay reads them as a parameter's amount ids.
    for (const auto& child : tree)
        names.push_back (child.getType().toString());
    return names;
}
} // namespace qvl
