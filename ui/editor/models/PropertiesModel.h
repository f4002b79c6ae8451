#pragma once

#include "ui/toolkit/ValueTreeCallbacks.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace qvl
{
// Keeps chosen UI-model properties in the settings file: a stored value is copied into the
// tree once, and every later change is written to the file at once.
class PropertiesModel
{
public:
    using Check = std::function<bool (const juce::var& storedText)>;

    explicit PropertiesModel (juce::ValueTree uiModel);
    ~PropertiesModel();

    // A stored value that fails the check is left in the file and not copied into the tree.
    void addSyncedProperty (const juce::Identifier& property, Check accept = {});

private:
    std::unique_ptr<juce::ApplicationProperties> applicationProperties;
    exl::ValueTreeCallbacks callbacks;
    juce::ValueTree uiModel;

    JUCE_DECLARE_NON_COPYABLE (PropertiesModel)
};
} // namespace qvl
