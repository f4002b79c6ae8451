/*
 * Publishes the current values of the mono modulators in a tree, with one double property per
 * modulator named by its decimal index. update copies the values from the access object into those
 * properties. It also starts a 16 ms timer. Listener follows those properties together with the
 * amount parameters linking each source to one parameter. After each change of a value or an
 * amount it recomputes, per source, contribution = value × amount, then calls onChange.
 */
#include "ui/editor/models/MonoModulatorsModel.h"

#include "ui/editor/ComponentData.h"
#include "ui/editor/models/UiIdentifiers.h"

#include <array>

namespace qvl
{
namespace
{
// The property names are the decimal indices of the modulators, one per modulator.
const std::array<juce::Identifier, numMonoModulators> sourceProperties { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
}

MonoModulatorsModel::MonoModulatorsModel (IMonoModulatorValuesAccess& accessToUse)
    : tree (ui::monoModulatorsModelType),
      access (accessToUse)
{
    // A 16 ms period gives about 60 ticks a second.
    startTimer (16);
}

MonoModulatorsModel::~MonoModulatorsModel()
{
    stopTimer();
}

const juce::Identifier& MonoModulatorsModel::propertyFor (int monoModulator)
{
    // Out-of-range indices are clamped instead of rejected: -3 maps to "0", and 12 maps to "9".
    return sourceProperties[(size_t) juce::jlimit (0, numMonoModulators - 1, monoModulator)];
}

void MonoModulatorsModel::update()
{
    // Zeroed, so any entry that getValues leaves unwritten is published as 0. getValues must write
    // no more than numMonoModulators floats.
    float values[numMonoModulators] {};
    access.getValues (values);

    // ValueTree only notifies listeners when a value actually differs, so an unchanged modulator
    // costs its listeners nothing.
    for (int k = 0; k < numMonoModulators; ++k)
        tree.setProperty (sourceProperties[(size_t) k], (double) values[k], nullptr);
}

//==============================================================================
MonoModulatorsModel::Listener::Listener (IComponentData& data, ParameterId id)
    : monoTree (data.getMonoModulatorsModel()),
      parameterCallbacks (data.getParameterValuesModel())
{
    monoTree.addListener (this);

    for (int k = 0; k < numMonoModulators; ++k)
        sourceValues[(size_t) k] = (float) (double) monoTree.getProperty (sourceProperties[(size_t) k]);

    // Without a base or group part no amount callbacks are added, and only the source values are
    // followed.
    if (id.base.isEmpty() || id.group.isEmpty())
        return;

    for (int k = 0; k < numMonoModulators; ++k)
    {
        const juce::String sourceName (monoModulatorNames[k].name);

        // A parameter of an LFO is not modulated by that LFO itself.
        if (id.group == sourceName)
            continue;

        // The amount parameter's id is made from the target's base and group with the source's
        // name as its source part.
        const auto amountId = ParameterId { id.base, id.group, sourceName }.toIdentifier();
        parameterCallbacks.addCallback (
            amountId,
            [this, k] (const juce::var& value)
            {
                // Maps the 0..1 parameter value onto a bipolar amount: 0.25 becomes -0.5, and 1.0
                // becomes 1.0.
                amounts[(size_t) k] = 2.0f * (float) (double) value - 1.0f;
                recompute();
            },
            true);
    }
}

MonoModulatorsModel::Listener::~Listener()
{
    monoTree.removeListener (this);
}

void MonoModulatorsModel::Listener::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Only properties set on the model tree itself are followed, not those of any child tree.
    if (changed != monoTree)
        return;

    for (int k = 0; k < numMonoModulators; ++k)
    {
        if (property == sourceProperties[(size_t) k])
        {
            sourceValues[(size_t) k] = (float) (double) changed.getProperty (property);
            recompute();
            return;
        }
    }
}

void MonoModulatorsModel::Listener::recompute()
{
    for (size_t k = 0; k < (size_t) numMonoModulators; ++k)
        contributions[k] = sourceValues[k] * amounts[k];

    if (onChange != nullptr)
        onChange();
}
} // namespace qvl
