#pragma once

#include "presets/zdm/DirectoryModel.h"
#include "presets/zdm/watch/FileWatcher.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zdm
{
// Keeps directory models in step with the disk. The watcher's thread only queues what it
// hears; the message thread applies it to the trees in the order it was heard, in slices
// between which the message loop runs. Folders are listed on a thread of its own.
class DirectoryModelSync : public watch::FileWatchListener,
                           private juce::Timer
{
public:
    explicit DirectoryModelSync (const watch::FileWatcher::Options& options = {});
    ~DirectoryModelSync() override;

    // Watches the model's root folder, recursively; call once its root folder is set. Listing the
    // folder after the watch is set up (as watchAndScan does) misses nothing changed meanwhile.
    // With a filter, added and changed entries are kept only when it accepts them (folders by its
    // folder test).
    void addModel (DirectoryModel& model, const juce::FileFilter* filter = nullptr);

    void handleFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                           watch::Actions::Action action, std::string oldFilename) override;
    void handleMissedFileActions (watch::WatchID id) override;

    // Applies one change to the model of the watch; message thread.
    void applyFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                          watch::Actions::Action action, std::string oldFilename);

    // Lists the model's root folder on the scanning thread and brings what the filter keeps into
    // the tree, a slice at a time. Changes heard meanwhile wait and are applied after it, so the
    // tree ends as the disk is. The filter must outlive this object.
    void scan (DirectoryModel& model, const juce::FileFilter& filter);

    // Watches the model's root folder with the filter (as addModel does), then lists it (as scan
    // does), both on the scanning thread: setting up a watch lists every folder too.
    void watchAndScan (DirectoryModel& model, const juce::FileFilter& filter);

    // Whether a listing is still being made or brought into a tree.
    bool isScanning() const noexcept { return scansInFlight > 0; }

    // Whether the model's folder is followed (a missing folder is not).
    bool isWatching (const DirectoryModel& model) const;

    // How many changes the watcher has queued for the next batch; any thread.
    size_t getNumQueuedEvents() const;

    static constexpr int batchIntervalMs = 30;
    // The longest the message thread spends on one slice of changes.
    static constexpr int sliceMs = 8;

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

    struct ScanRequest
    {
        DirectoryModel* model = nullptr;
        const juce::FileFilter* filter = nullptr;
        bool removeUnlisted = false;
        bool watchFirst = false;
    };

    struct Listing
    {
        ScanRequest request;
        std::vector<DirectoryScan::Entry> entries;
    };

    void enqueue (Event event);
    void post();
    void timerCallback() override;
    void requestScan (ScanRequest request);
    void scanLoop();
    void stopScanning();
    void addFile (const Watch& watch, const juce::File& file);
    void deleteFile (const Watch& watch, const juce::File& file);

    mutable std::mutex watchLock;
    std::map<watch::WatchID, Watch> watches;

    mutable std::mutex queueLock;
    std::vector<Event> queue;
    std::vector<Listing> listings;
    bool messagePosted = false;

    // Message thread only: what was taken from the queue and not applied yet.
    std::deque<Event> pending;
    std::deque<Listing> readyListings;
    std::unique_ptr<DirectoryModel::ListingMerge> merging;
    int scansInFlight = 0;

    std::mutex scanLock;
    std::condition_variable scanWake;
    std::deque<ScanRequest> scanRequests;
    std::atomic<bool> scanCancelled { false };
    bool scannerStopping = false;
    std::thread scanner;

    std::unique_ptr<watch::FileWatcher> watcher;
    juce::WeakReference<DirectoryModelSync> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DirectoryModelSync)
    JUCE_DECLARE_NON_COPYABLE (DirectoryModelSync)
};
} // namespace zdm
