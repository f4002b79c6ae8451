#include "ui/toolkit/DragArea.h"

namespace exl
{
DragArea::DragArea (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    componentToWatch.addMouseListener (this, true);
}

DragArea::~DragArea()
{
    if (auto* c = component.getComponent())
        c->removeMouseListener (this);
    endDrag();
}

void DragArea::endDrag()
{
    dragHandler.reset();
    lastPosition = {};
}

void DragArea::mouseDown (const juce::MouseEvent& e)
{
    if (component == nullptr || ! component->isEnabled())
        return;

    lastPosition = e.position;
    // The new handler opens its gesture before the old one closes it, so a press during a
    // drag keeps the host's gesture open.
    auto next = createDragHandler (e);
    std::swap (dragHandler, next);
    next.reset();
}

void DragArea::mouseDrag (const juce::MouseEvent& e)
{
    if (component == nullptr || ! component->isEnabled() || dragHandler == nullptr)
        return;

    dragHandler->drag (e, e.position - lastPosition);
    lastPosition = e.position;
}

void DragArea::mouseUp (const juce::MouseEvent&)
{
    // Also when the control was disabled during the drag: the host's gesture must end.
    endDrag();
}

std::unique_ptr<IDragHandler> DragArea::createDragHandler (const juce::MouseEvent&)
{
    return {};
}
} // namespace exl
