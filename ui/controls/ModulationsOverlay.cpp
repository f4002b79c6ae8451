/*
 * Builds the modulations overlay. Each time it is moved in the hierarchy, it listens for
 * mouse-downs on its top-level window and scans that window's components for tagged controls. It
 * then collects, for each target parameter, the sources whose amounts are not at 0.5, and marks
 * exactly those sources shown in the modulations tree. Painting draws a curved cable from each
 * visible target control to each visible source control, with a badge at both ends. The maps
 * therefore reflect the hierarchy and amounts as they were at the last move.
 */
#include "ui/controls/ModulationsOverlay.h"

#include "parameters/Parameter.h"
#include "parameters/ParameterId.h"
#include "ui/controls/ModulationEditorPopup.h"
#include "ui/controls/ModulationTags.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/ThemeColours.h"
#include "ui/editor/models/ModulationsModel.h"

#include <set>

namespace qvl
{
ModulationsOverlay::ModulationsOverlay (IComponentData& data, exl::IPopupHandle& handle)
    : componentData (data),
      popupHandle (handle),
      modulationsTree (data.getModulationsModel())
{
    // Clicks pass through to the editor beneath. Mouse-downs reach the overlay only through the
    // window listener.
    setInterceptsMouseClicks (false, false);
    // Keeps the cables in an image, so repaints of the controls underneath do not re-stroke them.
    setBufferedToImage (true);
    // Starts and ends with every source marked as not shown.
    showSources ({});
}

ModulationsOverlay::~ModulationsOverlay()
{
    // Detaches from the window before clearing the shown flags, so no source stays highlighted
    // after the overlay goes.
    listenToWindow (nullptr);
    showSources ({});
}

void ModulationsOverlay::listenToWindow (juce::Component* window)
{
    // If the window is unchanged, it returns early instead of removing the listener and adding it
    // again.
    if (window == listenedWindow.getComponent())
        return;

    // The SafePointer yields null if the old window was deleted, and in that case there is nothing
    // to remove.
    if (auto* previous = listenedWindow.getComponent())
        previous->removeMouseListener (this);

    listenedWindow = window;
    if (window != nullptr)
        window->addMouseListener (this, true);
}

void ModulationsOverlay::showSources (const std::vector<juce::String>& shown)
{
    // Compares source names as strings. Every source in both tables is set, so a source missing
    // from the list is cleared.
    const auto isShown = [&] (const char* name) { return std::find (shown.begin(), shown.end(), juce::String (name)) != shown.end(); };
    for (int k = 0; k < numMonoModulators; ++k)
        ModulationsModel::setMonoModulatorShown (modulationsTree, k, isShown (monoModulatorNames[k].name));
    for (int k = 0; k < numPolyModulators; ++k)
        ModulationsModel::setPolyModulatorShown (modulationsTree, k, isShown (polyModulatorNames[k].name));
}

void ModulationsOverlay::mouseDown (const juce::MouseEvent&)
{
    // The listener was added with nested children included, so a mouse-down on any control in the
    // window closes the popup.
    popupHandle.destroy();
}

void ModulationsOverlay::scanComponents (juce::Component* component)
{
    if (component == nullptr)
        return;

    const auto& properties = component->getProperties();
    // A missing property gives a void var, and its text is empty.
    const auto parameter = properties[juce::Identifier (modulationsOverlayParameter)].toString();
    const auto modulator = properties[juce::Identifier (modulationsOverlayModulator)].toString();

    // A component tagged both ways is recorded only as a parameter control. If two components
    // share a tag, the one found later in this depth-first scan wins.
    if (parameter.isNotEmpty())
        parameterControls[parameter] = component;
    else if (modulator.isNotEmpty())
        modulatorControls[modulator] = component;

    for (auto* child : component->getChildren())
        scanComponents (child);
}

void ModulationsOverlay::parentHierarchyChanged()
{
    // Mouse-downs anywhere in its own window close it; another editor's window is not its business.
    listenToWindow (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);

    parameterControls.clear();
    scanComponents (getTopLevelComponent());

    assignedModulations.clear();
    std::vector<juce::String> activeSources;
    const auto values = componentData.getParameterValuesModel();

    for (const auto& identifier : componentData.getParameterIds())
    {
        const auto target = parseParameterId (identifier.toString());
        // Only ids that parse with a base and a group but no source count as targets here.
        if (target.base.isEmpty() || target.group.isEmpty() || target.source.isNotEmpty())
            continue;

        // A parameter's node in the values model has one child per amount. A missing node is an
        // invalid tree, so it yields no amounts.
        for (const auto& amountId : getChildTypeNames (values.getChildWithName (identifier)))
        {
            auto* amount = componentData.getParameter (juce::Identifier (amountId));
            // An amount of 0.5 is a depth of 0 (2a − 1), so only exactly neutral amounts are
            // skipped.
            if (amount == nullptr || amount->getValue() == 0.5f)
                continue;

            const auto source = parseParameterId (amountId).source;
            assignedModulations[identifier.toString()].push_back (source);
            // Keeps each source once, in the order it was first met.
            if (std::find (activeSources.begin(), activeSources.end(), source) == activeSources.end())
                activeSources.push_back (source);
        }
    }

    showSources (activeSources);
    // The targets and sources may have changed, and the overlay is buffered, so it asks for a
    // fresh image.
    repaint();
}

std::optional<juce::Point<float>> ModulationsOverlay::centreOf (const juce::WeakReference<juce::Component>& control) const
{
    // Controls deleted, hidden or collapsed to nothing get no cable.
    auto* c = control.get();
    // isShowing is also false when any parent is hidden.
    if (c == nullptr || ! c->isShowing() || c->getWidth() <= 0 || c->getHeight() <= 0)
        return {};
    // Converts the control's centre into the overlay's own coordinates.
    return getLocalPoint (c, c->getLocalBounds().toFloat().getCentre());
}

juce::Point<float> ModulationsOverlay::cableControlPoint (juce::Point<float> from, juce::Point<float> to)
{
    // The control point is midway across and 100 px below the lower end, so the cable sags. For
    // example, from (0, 50) to (200, 10) gives (100, 150).
    return { (from.x + to.x) / 2.0f, juce::jmax (from.y, to.y) + 100.0f };
}

std::vector<ModulationsOverlay::Cable> ModulationsOverlay::getCables() const
{
    std::vector<Cable> cables;
    for (const auto& [target, sources] : assignedModulations)
    {
        const auto targetControl = parameterControls.find (target);
        // Targets without a scanned control, or whose control is not shown, get no cables. Sources
        // are checked the same way below.
        if (targetControl == parameterControls.end())
            continue;
        const auto from = centreOf (targetControl->second);
        if (! from)
            continue;

        for (const auto& source : sources)
        {
            const auto sourceControl = modulatorControls.find (source);
            if (sourceControl == modulatorControls.end())
                continue;
            if (const auto to = centreOf (sourceControl->second))
                cables.push_back ({ target, source, *from, *to });
        }
    }
    return cables;
}

void ModulationsOverlay::paint (juce::Graphics& g)
{
    std::map<juce::String, juce::Point<float>> targetPoints, sourcePoints;
    const juce::PathStrokeType thin (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (const auto& cable : getCables())
    {
        juce::Path path;
        path.startNewSubPath (cable.from);
        path.quadraticTo (cableControlPoint (cable.from, cable.to), cable.to);

        // The two translucent black strokes go on after the 2 px coloured line. They darken its
        // middle and add a soft 6 px edge, with the 4 px stroke doubling up over the centre.
        g.setColour (findComponentColour (*this, ThemeColourId::Normal));
        g.strokePath (path, thin);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
        g.strokePath (path, juce::PathStrokeType (6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        g.strokePath (path, juce::PathStrokeType (4.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // Keyed by name, so a source with several cables gets only one badge.
        targetPoints[cable.target] = cable.from;
        sourcePoints[cable.source] = cable.to;
    }

    for (const auto& [name, point] : targetPoints)
        drawSourceBadge (g, point, {});
    for (const auto& [name, point] : sourcePoints)
        drawSourceBadge (g, point, ModulationEditorPopup::shortSourceName (name));
}

void ModulationsOverlay::drawSourceBadge (juce::Graphics& g, juce::Point<float> centre, const juce::String& label)
{
    const auto size = label.isNotEmpty() ? 25.0f : 10.0f;
    const auto half = size / 2.0f;
    const auto x0 = centre.x - half;
    const auto y0 = centre.y - half;

    // The glow fades from black at the centre to clear at half the badge's diagonal. For a 25 px
    // badge, that is about 17.7 px inside a 65 px ellipse, which is otherwise transparent.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black, centre, juce::Colours::transparentBlack, { x0 + size, y0 }, true));
    g.fillEllipse (x0 - 20.0f, y0 - 20.0f, size + 40.0f, size + 40.0f);

    g.setColour (findComponentColour (*this, ThemeColourId::Normal));
    g.fillEllipse (x0, y0, size, size);

    if (label.isNotEmpty())
    {
        g.setColour (findComponentColour (*this, ThemeColourId::Background));
        // The label is drawn in the background colour over the disc. It is shortened with an
        // ellipsis if it does not fit the badge's square.
        g.drawText (label, juce::Rectangle<float> (x0, y0, size, size), juce::Justification::centred, true);
    }
}
} // namespace qvl
