#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace qvl
{
// The editor's settings file: ZuvoAudio/quorvel.settings in the user's application-data folder.
// It is shared by every instance and may be anything by the time it is read, so it is read
// only when it is a small regular file of acceptable markup, and every change re-reads it,
// sets its one key and replaces the file at once.
namespace settings
{
constexpr int64_t maximumFileSize = 64 * 1024;

// Where the file lives; tests move it with setFileForTesting (an empty file restores it).
juce::File getFile();
void setFileForTesting (const juce::File& file);

// Every key and value of an acceptable file; empty for a missing, special, oversize or
// malformed one. Never blocks on what lies at the path.
juce::StringPairArray readFile (const juce::File& file);

// Re-reads the file, sets one key and writes it whole; false when it could not be written.
bool writeValue (const juce::File& file, const juce::String& key, const juce::String& value);
} // namespace settings

std::unique_ptr<juce::ApplicationProperties> createSettings();

// The text stored under the key, as a text value; void when missing or empty.
juce::var readSetting (juce::ApplicationProperties& settings, const juce::Identifier& key);

// Stores the text under the key and saves the file at once.
bool writeSetting (juce::ApplicationProperties& settings, const juce::Identifier& key, const juce::String& value);
} // namespace qvl
