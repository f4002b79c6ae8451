/*
 * Binds chosen UI-model properties to the settings file: each registered property writes itself
 * through on every change, and its stored text, if it passes the check, seeds the tree once.
 */
#include "ui/editor/models/PropertiesModel.h"

#include "ui/editor/models/SettingsFile.h"

namespace qvl
{
PropertiesModel::PropertiesModel (juce::ValueTree uiModelTree)
    : applicationProperties (createSettings()),
      callbacks (uiModelTree),
      uiModel (std::move (uiModelTree))
{
}

PropertiesModel::~PropertiesModel() = default;

void PropertiesModel::addSyncedProperty (const juce::Identifier& property, Check accept)
{
    callbacks.addCallback (
        property,
        [this, property] (const juce::var& value)
        {
            // Re-read, set this one key and save: other editors' changes survive.
            writeSetting (*applicationProperties, property, value.toString());
        },
        false);

    const auto stored = readSetting (*applicationProperties, property);
    // A void result means no stored text or empty stored text; without a check, any stored text is
    // copied as a string.
    if (! stored.isVoid() && (accept == nullptr || accept (stored)))
        uiModel.setProperty (property, stored, nullptr);
}
} // namespace qvl
