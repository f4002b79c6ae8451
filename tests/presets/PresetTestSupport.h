#pragma once

#include "presets/PresetLocations.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>

namespace quorvel::test
{
// A fresh folder under /tmp (a real local file system, watched by inotify), removed with
// everything in it.
struct TempFolder
{
    TempFolder();
    ~TempFolder();
    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    juce::File folder;
};

// Factory and user folders below one temporary folder.
struct TempPresetFolders : TempFolder
{
    TempPresetFolders();
    qvl::PresetLocations locations;
};

void writeText (const juce::File& file, const std::string& text);
std::string readBytes (const juce::File& file);

// Runs the message loop of this thread until the condition holds or the time is up.
bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::milliseconds (2000));
void pumpFor (std::chrono::milliseconds duration);

// The names of a node's children, in order.
juce::StringArray childNames (const juce::ValueTree& node);
} // namespace quorvel::test
