#pragma once

#include "ui/toolkit/PopupHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace qvl
{
class IComponentData;

// A transparent layer over the main editor with a cable from every modulated knob to each of
// its sources' controls, and every source in use highlighted. Any mouse-down in its window
// closes it.
class ModulationsOverlay : public juce::Component
{
public:
    ModulationsOverlay (IComponentData& data, exl::IPopupHandle& popupHandle);
    ~ModulationsOverlay() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;

    const std::map<juce::String, std::vector<juce::String>>& getAssignedModulations() const noexcept { return assignedModulations; }

    // Where the cables run: target → (target point, source point), for the controls that
    // are shown now.
    struct Cable
    {
        juce::String target, source;
        juce::Point<float> from, to;
    };
    std::vector<Cable> getCables() const;

    static juce::Point<float> cableControlPoint (juce::Point<float> from, juce::Point<float> to);

private:
    void scanComponents (juce::Component* component);
    void drawSourceBadge (juce::Graphics& g, juce::Point<float> centre, const juce::String& label);
    void showSources (const std::vector<juce::String>& shown);
    void listenToWindow (juce::Component* window);
    std::optional<juce::Point<float>> centreOf (const juce::WeakReference<juce::Component>& control) const;

    IComponentData& componentData;
    exl::IPopupHandle& popupHandle;
    // Its own handle: the tree outlives whatever gave it.
    juce::ValueTree modulationsTree;
    std::map<juce::String, juce::WeakReference<juce::Component>> parameterControls;
    std::map<juce::String, juce::WeakReference<juce::Component>> modulatorControls;
    std::map<juce::String, std::vector<juce::String>> assignedModulations;
    juce::Component::SafePointer<juce::Component> listenedWindow;

    JUCE_DECLARE_NON_COPYABLE (ModulationsOverlay)
};
} // namespace qvl
