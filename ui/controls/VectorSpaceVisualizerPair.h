#pragma once

#include "ui/controls/EmphasisArea.h"
#include "ui/controls/VectorSpaceVisualizer.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/models/ModulationsModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qvl
{
// The two views of a vector space stacked in one square, with the bars that stand for its X
// and Y outputs as modulation sources. Its owner adds the parts, back to front: the X bar,
// the Y bar, the layout view, the voices view.
class VectorSpaceVisualizerPair
{
public:
    VectorSpaceVisualizerPair (IComponentData& data, int vectorSpace);
    ~VectorSpaceVisualizerPair();

    // Consumes the area: the views get its centred square, the bars lie along its left and
    // bottom edges 15 px in, leaving 40 px at both ends.
    void layout (juce::Rectangle<int>& area);

    VectorSpaceVisualizer layoutVisualizer;
    VectorSpaceVisualizer voicesVisualizer;
    EmphasisArea xEmphasisArea;
    EmphasisArea yEmphasisArea;
    ModulationsModel::State modulationsState;
    ModulationsModel::MouseListener xHoverListener;
    ModulationsModel::MouseListener yHoverListener;

private:
    const int xSource;
    const int ySource;

    JUCE_DECLARE_NON_COPYABLE (VectorSpaceVisualizerPair)
};
} // namespace qvl
