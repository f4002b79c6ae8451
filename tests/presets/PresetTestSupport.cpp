/*
 * Implements the shared test helpers: a temporary folder created with mkdtemp and removed
 * recursively, byte-exact file writing and reading, and pumpUntil, which drives this thread's JUCE
 * message loop in 5 ms slices until a condition holds or the limit passes.
 * pumpUntilMessagesDispatched posts a marker and pumps until it runs.
 */
#include "PresetTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace quorvel::test
{
TempFolder::TempFolder()
{
    auto pattern = (std::filesystem::temp_directory_path() / "quorvel-presets-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern buffer is passed mutably.
    folder = juce::File (juce::String (::mkdtemp (pattern.data())));
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The error_code overload reports failures instead of throwing from a destructor.
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), error);
}

TempPresetFolders::TempPresetFolders()
{
    locations.factoryFolder = file ("opt/ZuvoAudio/Quorvel/Presets");
    locations.userFolder = file ("config/ZuvoAudio/Quorvel/User Presets");
}

void writeText (const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary);
    out << text;
}

std::string readBytes (const juce::File& file)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool pumpUntil (const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the clock, so a condition that already holds returns true
    // even when the limit is zero.
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

bool pumpUntilMessagesDispatched()
{
    // Shared ownership keeps the flag alive if pumpUntil gives up and the posted call runs later.
    auto arrived = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([arrived] { *arrived = true; });
    return pumpUntil ([arrived] { return arrived->load(); });
}

juce::StringArray childNames (const juce::ValueTree& node)
{
    juce::StringArray names;
    for (const auto& child : node)
        names.add (child.getType().toString());
    return names;
}
} // namespace quorvel::test
