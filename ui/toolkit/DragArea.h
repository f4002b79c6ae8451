#pragma once

#include "ui/toolkit/ParameterHandler.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace exl
{
// What one drag does with the pointer's movement.
class IDragHandler
{
public:
    virtual ~IDragHandler() = default;
    virtual void drag (const juce::MouseEvent& e, juce::Point<float> delta) = 0;
};

// Holds a change gesture open for the lifetime of one drag.
class ParameterDragHandler : public IDragHandler
{
public:
    explicit ParameterDragHandler (IParameterGesture& gestureToUse)
        : gesture (gestureToUse)
    {
        gesture.beginChangeGesture();
    }

    ~ParameterDragHandler() override { gesture.endChangeGesture(); }

protected:
    IParameterGesture& gesture;

    JUCE_DECLARE_NON_COPYABLE (ParameterDragHandler)
};

// The rotary rule: right and up raise the value, left and down lower it; the larger of 250
// pixels and the control's size covers the whole range, five times that with ctrl held.
template <int Variant>
class RotaryParameterDragHandler : public ParameterDragHandler
{
public:
    using ParameterDragHandler::ParameterDragHandler;

    void drag (const juce::MouseEvent& e, juce::Point<float> delta) override
    {
        auto size = 250.0f;
        if (auto* origin = e.originalComponent)
            size = (float) std::max ({ 250, origin->getWidth(), origin->getHeight() });
        if (e.mods.isCtrlDown())
            size *= 5.0f;

        const auto change = (delta.x - delta.y) / size;
        gesture.setNormalisedValue (juce::jlimit (0.0f, 1.0f, gesture.getNormalisedValue() + change));
    }
};

// Turns mouse drags on a component and its children into the work of a drag handler that
// each press creates through createDragHandler.
class DragArea : public juce::MouseListener
{
public:
    explicit DragArea (juce::Component& component);
    ~DragArea() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    virtual std::unique_ptr<IDragHandler> createDragHandler (const juce::MouseEvent& e);

    bool isDragging() const noexcept { return dragHandler != nullptr; }

protected:
    // Deletes the current drag handler, which ends its gesture.
    void endDrag();

    juce::Component::SafePointer<juce::Component> component;

private:
    std::unique_ptr<IDragHandler> dragHandler;
    juce::Point<float> lastPosition;

    JUCE_DECLARE_NON_COPYABLE (DragArea)
};

// A drag area over one parameter: left drags through the drag handler type, a middle press
// resets to the default, the wheel steps the value. The middle press and the wheel act on a
// disabled control too.
template <typename DragHandler>
class ParameterSliderListener : public DragArea
{
public:
    ParameterSliderListener (juce::Component& componentToWatch, juce::RangedAudioParameter* parameter)
        : DragArea (componentToWatch),
          handler (parameter)
    {
    }

    // The open drag's handler refers to this object's parameter handler: it goes first.
    ~ParameterSliderListener() override { endDrag(); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isMiddleButtonDown())
        {
            handler.beginChangeGesture();
            handler.resetToDefaultValue();
            handler.endChangeGesture();
            return;
        }
        DragArea::mouseDown (e);
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (! wheelEnabled)
            return;

        auto step = wheel.deltaY < 0.0f ? -0.05f : 0.05f;
        if (e.mods.isCtrlDown())
            step /= 5.0f;

        handler.beginChangeGesture();
        const auto range = handler.getNormalisableRange();
        // One notch is one interval of a stepped range, whatever the fine key.
        if (range.interval > 0.0f)
        {
            const auto oneStep = 1.0f / ((range.end - range.start) / range.interval);
            step = step > 0.0f ? oneStep : -oneStep;
        }
        handler.setNormalisedValue (juce::jlimit (0.0f, 1.0f, handler.getNormalisedValue() + step));
        handler.endChangeGesture();
    }

    std::unique_ptr<IDragHandler> createDragHandler (const juce::MouseEvent& e) override
    {
        if (! e.mods.isLeftButtonDown())
            return {};

        auto newHandler = std::make_unique<DragHandler> (handler);
        e.source.enableUnboundedMouseMovement (true);
        return newHandler;
    }

    bool wheelEnabled = true;

protected:
    ParameterHandler handler;
};
} // namespace exl
