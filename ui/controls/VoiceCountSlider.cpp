/*
 * Shows and edits the voice count as sixteen dots in two rows of eight equal cells, with each dot
 * centred in its cell. Painting converts the normalised parameter value through voiceCountRange
 * and lights that many dots. Hovering remembers the dot under the pointer, so unlit dots up to it
 * are drawn brighter. A click writes the dot's number as the count, and the wheel steps the value
 * by one, each through the parameter handler in its own gesture.
 */
#include "ui/controls/VoiceCountSlider.h"

#include "processor/ProcessorIdentifiers.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"

#include <cmath>

namespace qvl
{
VoiceCountSlider::VoiceCountSlider (IComponentData& data)
    : exl::SliderVisualizerBase (data.getParameterValuesModel(), identifiers::voiceCount),
      gesture (data.getParameter (identifiers::voiceCount))
{
}

VoiceCountSlider::~VoiceCountSlider() = default;

juce::Rectangle<float> VoiceCountSlider::getCell (int index) const
{
    const auto w = (float) getWidth() / 8.0f;
    const auto h = (float) getHeight() / 2.0f;
    // Indices 0 to 7 fill the top row and 8 to 15 the bottom; for example, index 10 lies in column
    // 2 of row 1.
    return { (float) (index % 8) * w, (float) (index / 8) * h, w, h };
}

juce::Rectangle<float> VoiceCountSlider::getDot (int index) const
{
    const auto cell = getCell (index);
    return { cell.getX() + (cell.getWidth() - dotSize) / 2.0f, cell.getY() + (cell.getHeight() - dotSize) / 2.0f, dotSize, dotSize };
}

int VoiceCountSlider::dotAt (juce::Point<float> position) const
{
    // Left and top edges belong to a cell, right and bottom ones do not.
    for (int i = 0; i < dotCount; ++i)
        if (getCell (i).contains (position))
            return i;
    // -1 means the point lies in no cell, for example exactly on the right or bottom edge; the
    // mouse handlers ignore it.
    return -1;
}

void VoiceCountSlider::mouseMove (const juce::MouseEvent& e)
{
    // A move that finds no dot keeps the last hovered dot; only mouseExit clears it.
    if (const auto index = dotAt (e.position); index >= 0)
    {
        hoverIndex = index;
        repaint();
    }
}

void VoiceCountSlider::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    repaint();
}

void VoiceCountSlider::mouseDown (const juce::MouseEvent& e)
{
    if (const auto index = dotAt (e.position); index >= 0)
    {
        gesture.beginChangeGesture();
        // The dot's number, index + 1, is passed as the value, so the first dot asks for one
        // voice.
        gesture.setValue ((float) (index + 1));
        gesture.endChangeGesture();
    }
}

void VoiceCountSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    gesture.beginChangeGesture();
    // Any positive deltaY steps up one; anything else, including zero, steps down one.
    exl::stepParameterValue (gesture, wheel.deltaY > 0.0f ? 1 : -1);
    gesture.endChangeGesture();
}

void VoiceCountSlider::paintSlider (juce::Graphics& g, float value)
{
    // A non-finite value lights a single dot. Otherwise the converted count is rounded, so a value
    // converting to 5.6 lights 6 dots.
    const auto count = std::isfinite (value) ? (int) std::lround (voiceCountRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))) : 1;
    const auto c = findStateColour (*this);

    for (int i = 0; i < dotCount; ++i)
    {
        // Unlit dots at or before hoverIndex get alpha 0x4c and later ones 0x26; with hoverIndex
        // -1, every unlit dot takes the fainter alpha.
        g.setColour (i < count ? c : c.withAlpha ((juce::uint8) (i <= hoverIndex ? 0x4c : 0x26)));
        g.fillEllipse (getDot (i));
    }
}
} // namespace qvl
