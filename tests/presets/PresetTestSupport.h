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

// How long a change on disk may take to show in the tree (inotify, and the 500 ms polling back
// end, polled every 100 ms in the tests) before the test counts it as never arriving: it guards
// against a hang, so it is generous enough for a loaded machine running instrumented code.
constexpr std::chrono::milliseconds hangDeadline { 20000 * deadlineScale };
constexpr std::chrono::milliseconds liveDeadline = hangDeadline;
constexpr std::chrono::milliseconds pollingDeadline = hangDeadline;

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
bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit = hangDeadline);
// Runs the message loop of this thread until a marker posted now has come back: every message
// posted before has been dispatched.
bool pumpUntilMessagesDispatched();

// The names of a node's children, in order.
juce::StringArray childNames (const juce::ValueTree& node);
} // namespace quorvel::test
