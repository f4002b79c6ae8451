/*
 * Builds the stacked layout and voices views of one vector space together with the X and Y bars,
 * and wires them to each other. The voices view paints from kept pictures of what lies beneath it,
 * so the layout view and both bars are registered as that underlay. Their changes are forwarded to
 * beneathChanged. Changes in the modulation state also set each bar's emphasis from the poly-shown
 * flag of its source. Hover listeners for the two sources are attached to the voices view and
 * detached again in the destructor.
 */
#include "ui/controls/VectorSpaceVisualizerPair.h"

#include "ui/controls/ModulationTags.h"

namespace qvl
{
VectorSpaceVisualizerPair::VectorSpaceVisualizerPair (IComponentData& data, int vectorSpace)
    : layoutVisualizer (data, vectorSpace, true),
      voicesVisualizer (data, vectorSpace, false),
      modulationsState (data.getModulationsModel()),
      xHoverListener (data, VectorSpaceVisualizer::xSourceOf (vectorSpace)),
      yHoverListener (data, VectorSpaceVisualizer::ySourceOf (vectorSpace)),
      xSource (VectorSpaceVisualizer::xSourceOf (vectorSpace)),
      ySource (VectorSpaceVisualizer::ySourceOf (vectorSpace))
{
    // The voices view draws what lies beneath it from a kept picture: the layout view and the
    // bars tell it when theirs change.
    voicesVisualizer.setKeptPictures (true);
    voicesVisualizer.setKeptBeneath ({ &layoutVisualizer, &xEmphasisArea, &yEmphasisArea });
    // Every repaint the layout view asks for, partial or whole, makes the voices view's kept
    // picture of it stale.
    layoutVisualizer.onRepaintAsked = [this] { voicesVisualizer.beneathChanged(); };
    // The bars lie beneath the voices view, so the kept picture is marked stale before they change
    // and repaint.
    modulationsState.onChange = [this]
    {
        voicesVisualizer.beneathChanged();
        xEmphasisArea.emphasised = modulationsState.polyShown[(size_t) xSource];
        xEmphasisArea.repaint();
        yEmphasisArea.emphasised = modulationsState.polyShown[(size_t) ySource];
        yEmphasisArea.repaint();
    };

    voicesVisualizer.addMouseListener (&xHoverListener, false);
    voicesVisualizer.addMouseListener (&yHoverListener, false);
    tagVectorSpaceComponent (xEmphasisArea, xSource);
    tagVectorSpaceComponent (yEmphasisArea, ySource);
}

VectorSpaceVisualizerPair::~VectorSpaceVisualizerPair()
{
    // The hover listeners are destroyed before voicesVisualizer, since they are declared after it,
    // so they must be detached here or the view would keep pointers to them.
    voicesVisualizer.removeMouseListener (&yHoverListener);
    voicesVisualizer.removeMouseListener (&xHoverListener);
}

void VectorSpaceVisualizerPair::layout (juce::Rectangle<int>& area)
{
    // Example: a 300×200 area gives s = 200 and a square starting 50 px in. Then edge = 40 and
    // length = 120, so the Y bar sits 15 px in from the square's left, starting 40 px down for 120
    // px, and the X bar sits 25 px above its bottom.
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const juce::Rectangle<int> square (area.getX() + (area.getWidth() - s) / 2, area.getY() + (area.getHeight() - s) / 2, s, s);
    const auto edge = juce::jmin (s, 40);
    const auto length = juce::jmax (s - 80, 0);

    yEmphasisArea.setBounds (square.getX() + (edge - 10) / 2, square.getY() + 40, 10, length);
    xEmphasisArea.setBounds (square.getX() + 40, square.getY() + s - edge + (edge - 10) / 2, length, 10);
    layoutVisualizer.setBounds (square);
    voicesVisualizer.setBounds (square);
    // The pair takes the whole area, leaving nothing for later parts of the layout.
    area = {};
}
} // namespace qvl
