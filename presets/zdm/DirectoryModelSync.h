#pragma once

#include "presets/zdm/DirectoryModel.h"
#include "presets/zdm/watch/FileWatcher.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zdm
{
// Keeps directory models in step with the disk. The watcher's thread only queues what it
// hears; the message thread applies it to the trees in batches, in the order it was heard.
class DirectoryModelSync : public watch::FileWatchListener,
                           private juce::Timer
{
public:
    explicit DirectoryModelSync (const watch::FileWatcher::Options& options = {});
    ~DirectoryModelSync() override;

    // Watches the model's root folder, recursively; call after its first scan. With a filter,
    // added and changed entries are kept only when it accepts them (folders by its folder test).
    void addModel (DirectoryModel& model, const juce::FileFilter* filter = nullptr);

    void handleFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                           watch::Actions::Action action, std::string oldFilename) override;
    void handleMissedFileActions (watch::WatchID id) override;

    // Applies one change to the model of the watch; message thread.
    void applyFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                          watch::Actions::Action action, std::string oldFilename);

    // Whether the model's folder is followed (a missing folder is not).
    bool isWatching (const DirectoryModel& model) const;

    // How many changes the watcher has queued for the next batch; any thread.
    size_t getNumQueuedEvents() const;

    static constexpr int batchIntervalMs = 30;

private:
    struct Watch
    {
        DirectoryModel* model = nullptr;
        const juce::FileFilter* filter = nullptr;
        std::string rootSpelling;
    };

    struct Event
    {
        watch::WatchID id = 0;
        std::string dir, filename, oldFilename;
        int action = 0; // 0: changes were missed
    };

    void enqueue (Event event);
    void timerCallback() override;
    void addFile (const Watch& watch, const juce::File& file);
    void deleteFile (const Watch& watch, const juce::File& file);

    mutable std::mutex watchLock;
    std::map<watch::WatchID, Watch> watches;

    mutable std::mutex queueLock;
    std::vector<Event> queue;
    bool messagePosted = false;

    std::unique_ptr<watch::FileWatcher> watcher;
    juce::WeakReference<DirectoryModelSync> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DirectoryModelSync)
    JUCE_DECLARE_NON_COPYABLE (DirectoryModelSync)
};
} // namespace zdm
