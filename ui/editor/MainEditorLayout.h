#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace qvl
{
// Every rectangle of the main editor for a size and the two expanded states, in the main
// editor's coordinates. Pure arithmetic, so that it can be checked without a window.
struct MainEditorLayout
{
    using Box = juce::Rectangle<int>;

    Box logo;
    Box previousPreset, presetName, nextPreset, initPreset, savePreset, modulationOverlay;
    Box voiceCountLabel, voiceCountSlider;
    Box bypass, mixLabel, mixSlider;
    std::array<Box, 4> macroSliders, macroLabels;
    Box lfoToggle;
    std::array<Box, 6> lfoEditors;
    Box transformToggle;
    std::array<Box, 3> vectorSpaceEditors;
    std::array<Box, 3> visualizerPairs;
    Box tooltip;
    Box processorEditor;

    static MainEditorLayout compute (int width, int height, bool lfoEditorExpanded, bool transformEditorExpanded);
};
} // namespace qvl
