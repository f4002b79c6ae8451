/*
 * Keeps a tree with one bool property per modulation source name, true while that source's
 * modulations are shown. The static setters write the tree and ignore ids out of range. State
 * copies the flags at construction, follows later property changes and then calls onChange.
 * MouseListener sets its flagged sources true when the pointer enters its component and false when
 * it leaves. It remembers exactly what it switched on, so an exit undoes only that.
 */
#include "ui/editor/models/ModulationsModel.h"

#include "parameters/ParameterId.h"
#include "ui/editor/ComponentData.h"
#include "ui/editor/models/UiIdentifiers.h"

namespace qvl
{
namespace
{
juce::Identifier monoName (int id)
{
    // Indexes the name table without a check, so callers must pass 0 to the modulator count minus
    // one.
    return monoModulatorNames[id].name;
}

juce::Identifier polyName (int id)
{
    return polyModulatorNames[id].name;
}
} // namespace

ModulationsModel::ModulationsModel() : tree (ui::modulationsModelType)
{
    // Only the mono properties are created here; a poly property is absent until first set, and
    // reading it gives a void var that converts to false.
    for (int k = 0; k < numMonoModulators; ++k)
        tree.setProperty (monoName (k), false, nullptr);

    tree.addListener (this);
}

ModulationsModel::~ModulationsModel()
{
    tree.removeListener (this);
}

void ModulationsModel::setMonoModulatorShown (juce::ValueTree& modulationsTree, MonoModulatorId id, bool shown)
{
    setMonoModulatorShown (modulationsTree, (int) id, shown);
}

void ModulationsModel::setPolyModulatorShown (juce::ValueTree& modulationsTree, PolyModulatorId id, bool shown)
{
    setPolyModulatorShown (modulationsTree, (int) id, shown);
}

void ModulationsModel::setMonoModulatorShown (juce::ValueTree& modulationsTree, int id, bool shown)
{
    // An out-of-range id is dropped without any effect on the tree.
    if (id >= 0 && id < numMonoModulators)
        modulationsTree.setProperty (monoName (id), shown, nullptr);
}

void ModulationsModel::setPolyModulatorShown (juce::ValueTree& modulationsTree, int id, bool shown)
{
    if (id >= 0 && id < numPolyModulators)
        modulationsTree.setProperty (polyName (id), shown, nullptr);
}

//==============================================================================
ModulationsModel::State::State (juce::ValueTree modulationsTree) : tree (std::move (modulationsTree))
{
    for (int k = 0; k < numMonoModulators; ++k)
        monoShown[(size_t) k] = tree.getProperty (monoName (k));

    for (int k = 0; k < numPolyModulators; ++k)
        polyShown[(size_t) k] = tree.getProperty (polyName (k));

    tree.addListener (this);
}

ModulationsModel::State::~State()
{
    tree.removeListener (this);
}

void ModulationsModel::State::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Listeners also receive changes made in child trees, which are filtered out here, and nothing
    // is recorded while onChange is empty.
    if (changed != tree || onChange == nullptr)
        return;

    for (int k = 0; k < numMonoModulators; ++k)
    {
        // The search stops at the first matching name, so one change updates at most one flag and
        // calls onChange once.
        if (property == monoName (k))
        {
            monoShown[(size_t) k] = changed.getProperty (property);
            onChange();
            return;
        }
    }

    for (int k = 0; k < numPolyModulators; ++k)
    {
        if (property == polyName (k))
        {
            polyShown[(size_t) k] = changed.getProperty (property);
            onChange();
            return;
        }
    }
}

//==============================================================================
ModulationsModel::MouseListener::MouseListener (juce::ValueTree modulationsTree) : tree (std::move (modulationsTree))
{
}

ModulationsModel::MouseListener::MouseListener (juce::ValueTree modulationsTree, MonoModulatorId source)
    : MouseListener (std::move (modulationsTree))
{
    // The enum is range-checked like an int, so a value outside the mono range leaves every flag
    // false.
    if ((int) source >= 0 && (int) source < numMonoModulators)
        monoSources[(size_t) source] = true;
}

ModulationsModel::MouseListener::MouseListener (IComponentData& data, const juce::Identifier& parameterId, bool byGroup)
    : MouseListener (data.getModulationsModel())
{
    const auto id = parseParameterId (parameterId.toString());
    // byGroup picks which part of the parsed id names the source, for example the group part of a
    // parameter belonging to an LFO.
    const auto& part = byGroup ? id.group : id.source;

    // With an empty part no flag is set, and the listener then highlights nothing.
    if (part.isEmpty())
        return;

    // Every flag is assigned, so only the sources whose name equals the part end up true.
    for (int k = 0; k < numMonoModulators; ++k)
        monoSources[(size_t) k] = part == monoModulatorNames[k].name;

    for (int k = 0; k < numPolyModulators; ++k)
        polySources[(size_t) k] = part == polyModulatorNames[k].name;
}

ModulationsModel::MouseListener::MouseListener (IComponentData& data, int polySource)
    : MouseListener (data.getModulationsModel())
{
    if (polySource >= 0 && polySource < numPolyModulators)
        polySources[(size_t) polySource] = true;
}

ModulationsModel::MouseListener::~MouseListener()
{
    // A listener destroyed under the pointer must not leave its sources highlighted.
    if (entered)
        switchOff();
}

void ModulationsModel::MouseListener::mouseEnter (const juce::MouseEvent&)
{
    // A second enter without an exit first switches off what the previous enter switched on, so
    // nothing is left set.
    if (entered)
        switchOff();

    // A snapshot is taken, so edits to the source flags while the pointer is inside do not change
    // what the exit switches off.
    monoSwitchedOn = monoSources;
    polySwitchedOn = polySources;
    entered = true;

    for (int k = 0; k < numMonoModulators; ++k)
        if (monoSwitchedOn[(size_t) k])
            setMonoModulatorShown (tree, k, true);

    for (int k = 0; k < numPolyModulators; ++k)
        if (polySwitchedOn[(size_t) k])
            setPolyModulatorShown (tree, k, true);
}

void ModulationsModel::MouseListener::mouseExit (const juce::MouseEvent&)
{
    if (entered)
        switchOff();
}

void ModulationsModel::MouseListener::switchOff()
{
    entered = false;

    for (int k = 0; k < numMonoModulators; ++k)
        if (monoSwitchedOn[(size_t) k])
            setMonoModulatorShown (tree, k, false);

    for (int k = 0; k < numPolyModulators; ++k)
        if (polySwitchedOn[(size_t) k])
            setPolyModulatorShown (tree, k, false);

    // Cleared so that a later switchOff has nothing left to undo.
    monoSwitchedOn = {};
    polySwitchedOn = {};
}
} // namespace qvl
