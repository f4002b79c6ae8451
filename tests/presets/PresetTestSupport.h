#pragma once

#include "presets/PresetLocations.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define QUORVEL_TESTS_SANITIZED 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define QUORVEL_TESTS_SANITIZED 1
    #endif
#endif

namespace quorvel::test
{
#if QUORVEL_TESTS_SANITIZED
constexpr int deadlineScale = 3; // instrumented builds run several times slower
#else
constexpr int deadlineScale = 1;
#endif

// How soon a change on disk must show in the tree: inotify, and the 500 ms polling back end
// (polled every 100 ms in the tests).
constexpr std::chrono::milliseconds liveDeadline { 1000 * deadlineScale };
constexpr std::chrono::milliseconds pollingDeadline { 1500 * deadlineScale };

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
