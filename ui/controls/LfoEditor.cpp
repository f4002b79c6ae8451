/*
 * Builds one LFO's row of controls and wires them to the component data. Its parts are the enable
 * button, the shape and sync selectors, the frequency and scale sliders, a title with a live trace
 * of the LFO behind it, and an emphasis area. Expected use is construction, then `addToParent`,
 * then `layout`. The enable parameter drives `setEnabled`, the modulations model drives the
 * emphasis, and the mono modulator values feed `Wave::push`. A hover listener is shared by every
 * part and is removed from them again in the destructor.
 */
#include "ui/controls/LfoEditor.h"

#include "ui/controls/EditorLayouts.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ThemeColours.h"

#include <algorithm>

namespace qvl
{
namespace
{
// Maps 1..6 to Lfo1..Lfo6; for example, 3 gives Lfo1 + 2. Any other number falls back to Lfo1.
MonoModulatorId lfoSource (int n)
{
    return n >= 1 && n <= 6 ? (MonoModulatorId) ((int) MonoModulatorId::Lfo1 + n - 1) : MonoModulatorId::Lfo1;
}
} // namespace

LfoEditor::Wave::Wave() = default;

void LfoEditor::Wave::push (float sample)
{
    if (getWidth() <= 0)
        return;

    // A still LFO is reported whenever another source moves: once its trace is full of the same
    // value, the shifted trace is the same picture and is not painted again.
    const auto limit = (size_t) (2 * getWidth() - 1);
    const auto same = history.size() == limit && std::all_of (history.begin(), history.end(), [sample] (float v) { return v == sample; });

    // The newest sample sits at the front and the oldest is dropped from the back. A 50-pixel-wide
    // trace keeps 99 samples.
    history.insert (history.begin(), sample);
    while (history.size() > limit)
        history.pop_back();

    // Every changed source notifies once per tick, six times a tick with all LFOs running: the
    // first asks for the repaint, the others would only ask for it again.
    if (! same && ! repaintAsked)
    {
        repaintAsked = true;
        repaint();
    }
}

void LfoEditor::Wave::paint (juce::Graphics& g)
{
    // Cleared here so that the next changed sample can ask for a repaint again.
    repaintAsked = false;
    if (history.empty())
        return;

    const auto w = (float) juce::jmax (getWidth() - 2, 0);
    const auto h = (float) juce::jmax (getHeight() - 2, 0);
    // Maps +1 to y = 1 and -1 to y = 1 + h, with values clamped first. With h = 20, v = 0.5 gives
    // 1 + (1 - 0.75) * 20 = 6.
    auto heightOf = [h] (float v) { return 1.0f + (1.0f - (juce::jlimit (-1.0f, 1.0f, v) + 1.0f) / 2.0f) * h; };
    // The step is the width divided by the number of samples, so the trace always spans the full
    // width and is coarser while the history is short.
    const auto step = w / (float) history.size();

    juce::Path path;
    path.preallocateSpace (3 * ((int) history.size() + 3));
    // Starts at the bottom right, runs through the samples from newest (right) to oldest (left),
    // then drops back to the bottom, giving a filled area under the curve.
    path.startNewSubPath (w + 1.0f, h + 1.0f);
    auto x = w;
    for (auto sample : history)
    {
        path.lineTo (x + 1.0f, heightOf (sample));
        // Clamped so that rounding over many steps cannot push x past the left edge.
        x = juce::jmax (0.0f, x - step);
    }
    path.lineTo (x + 1.0f, h + 1.0f);
    path.setUsingNonZeroWinding (true);

    // The centre mirrors the head vertically, as the trace has always been drawn.
    const auto t0 = (juce::jlimit (-1.0f, 1.0f, history.front()) + 1.0f) / 2.0f;
    const auto colour = findComponentColour (*this, ThemeColourId::Normal);
    const juce::Point<float> centre (w + 1.0f, 1.0f + t0 * h);
    // A radial gradient centred on the head. Its radius reaches the point 2w to the left, so the
    // left edge of the trace is still about half as strong.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0x4C), centre,
                                             colour.withAlpha ((juce::uint8) 0), { 1.0f - w, centre.y }, true));
    g.fillPath (path);
}

LfoEditor::LfoEditor (IComponentData& data, const LfoModulatorController::ParameterIds& ids)
    : enableButton (data, ids.enable.toIdentifier()),
      shapeSelector (data, ids.shape.toIdentifier()),
      syncTypeSelector (data, ids.syncType.toIdentifier()),
      frequencySlider (data, ids.frequency),
      scaleSlider (data, ids.scale),
      hoverListener (data, ids.enable.toIdentifier(), true),
      modulator (lfoSource (ids.lfoNumber)),
      modulationsState (data.getModulationsModel()),
      parameterValues (data.getParameterValuesModel()),
      monoListener (data, ids.frequency),
      tooltips (data)
{
    // Keeps the row's enabled state following the enable parameter.
    parameterValues.addCallback (ids.enable.toIdentifier(), [this] (juce::var value) { setEnabled ((bool) value); }, true);

    title.setText ("L" + juce::String (ids.lfoNumber), juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centred);

    for (juce::Component* part : { (juce::Component*) &emphasisArea, (juce::Component*) &title, (juce::Component*) &enableButton,
                                   (juce::Component*) &shapeSelector, (juce::Component*) &syncTypeSelector })
    {
        part->removeMouseListener (&hoverListener);
        part->addMouseListener (&hoverListener, true);
    }
    frequencySlider.addMouseListener (hoverListener);
    scaleSlider.addMouseListener (hoverListener);

    // Emphasis follows whether this LFO's modulations are currently shown.
    modulationsState.onChange = [this]
    {
        emphasisArea.emphasised = modulationsState.isShown (modulator);
        emphasisArea.repaint();
    };
    tagModulatorComponent (emphasisArea, modulator);
    // On each change of the mono sources, the trace takes this LFO's current value, indexed by its
    // modulator id.
    monoListener.onChange = [this] { wave.push (monoListener.sourceValues[(size_t) modulator]); };
    // The trace lies behind the title and lets clicks pass to what is beneath it.
    wave.setInterceptsMouseClicks (false, false);

    const auto prefix = "LFO " + juce::String (ids.lfoNumber);
    tooltips.add (title, prefix);
    tooltips.add (enableButton, prefix + " Enable");
    tooltips.add (shapeSelector, prefix + " Shape");
    tooltips.add (syncTypeSelector, prefix + " Sync Type");
    tooltips.add (frequencySlider.slider.get(), prefix + " Frequency");
    tooltips.add (scaleSlider.slider.get(), prefix + " Output Scale");
}

LfoEditor::~LfoEditor()
{
    // The parts keep a pointer to `hoverListener`; removing it here stops them from calling it
    // while members are destroyed. A slider's parts may be null, hence the check below.
    for (juce::Component* part : { (juce::Component*) &emphasisArea, (juce::Component*) &title, (juce::Component*) &enableButton,
                                   (juce::Component*) &shapeSelector, (juce::Component*) &syncTypeSelector })
        part->removeMouseListener (&hoverListener);
    for (auto* slider : { &frequencySlider, &scaleSlider })
        for (auto* part : { (juce::Component*) slider->slider.get(), slider->visualizer.get() })
            if (part != nullptr)
                part->removeMouseListener (&hoverListener);
}

void LfoEditor::setEnabled (bool enabled)
{
    // Stored so that `addToParent` can apply the state again after making parts visible.
    lfoEnabled = enabled;
    shapeSelector.setEnabled (enabled);
    syncTypeSelector.setEnabled (enabled);
    shapeSelector.repaint();
    syncTypeSelector.repaint();
    for (auto* slider : { &frequencySlider, &scaleSlider })
    {
        if (slider->slider != nullptr)
            slider->slider->setEnabled (enabled);
        if (slider->visualizer != nullptr)
            slider->visualizer->setVisible (enabled);
    }
}

void LfoEditor::addToParent (juce::Component& parent)
{
    // The order of adding sets the stacking: emphasis lowest, then the trace beneath the title.
    for (juce::Component* part : { (juce::Component*) &emphasisArea, (juce::Component*) &wave, (juce::Component*) &title,
                                   (juce::Component*) &enableButton, (juce::Component*) &shapeSelector, (juce::Component*) &syncTypeSelector })
        parent.addAndMakeVisible (part);
    frequencySlider.addToParent (parent);
    scaleSlider.addToParent (parent);
    // Adding makes the rings visible: a switched-off LFO keeps them hidden.
    setEnabled (lfoEnabled);
}

void LfoEditor::layout (juce::Rectangle<int>& area)
{
    const auto row = layouts::lfoRow (area);
    emphasisArea.setBounds (row.emphasis);
    title.setBounds (row.title);
    // The trace shares the title's box, so the text is drawn over it.
    wave.setBounds (row.title);
    enableButton.setBounds (row.enable);
    shapeSelector.setBounds (row.shape);
    syncTypeSelector.setBounds (row.syncType);
    frequencySlider.setBounds (row.frequency.ring);
    scaleSlider.setBounds (row.scale.ring);
    // The row takes all of the given area, leaving none for the caller.
    area = {};
}
} // namespace qvl
