#pragma once

#include "dsp/modulation/ModulatorIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qvl
{
// Component properties by which the modulations overlay finds the controls on screen: the
// identifier text of the parameter a knob shows, and the source name a control stands for.
extern const juce::String modulationsOverlayParameter;
extern const juce::String modulationsOverlayModulator;

void tagModulatorComponent (juce::Component& component, MonoModulatorId source);
void tagVectorSpaceComponent (juce::Component& component, int polySource);

// The type names of the tree's children, in order; none for an invalid tree.
std::vector<juce::String> getChildTypeNames (const juce::ValueTree& tree);
} // namespace qvl
