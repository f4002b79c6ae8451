#include "presets/zdm/DirectoryModelSync.h"

#include "presets/zdm/DirectoryScan.h"

#include <system_error>

namespace zdm
{
DirectoryModelSync::DirectoryModelSync (const watch::FileWatcher::Options& options)
    : watcher (std::make_unique<watch::FileWatcher> (options))
{
    // Made here, on the message thread, so that the watcher's thread only copies it.
    self = this;
}

DirectoryModelSync::~DirectoryModelSync()
{
    // First, so that the scanning thread adds no watch after the ones below are removed.
    stopScanning();

    std::vector<watch::WatchID> ids;
    {
        const std::lock_guard<std::mutex> lock (watchLock);
        for (const auto& [id, watch] : watches)
            ids.push_back (id);
    }

    // Once every watch is removed no callback runs or starts, so nothing is queued after
    // the references are cleared; what is queued already finds them cleared and is dropped.
    for (auto id : ids)
        watcher->removeWatch (id);

    masterReference.clear();
    stopTimer();
    merging.reset();
    watcher.reset();

    const std::lock_guard<std::mutex> lock (watchLock);
    watches.clear();
}

void DirectoryModelSync::addModel (DirectoryModel& model, const juce::FileFilter* filter)
{
    {
        const std::lock_guard<std::mutex> lock (watchLock);
        for (const auto& [id, watch] : watches)
            if (watch.model == &model)
                return;
    }

    const auto spelling = model.getRootPath().toStdString();
    if (spelling.empty())
        return;

    // Setting up a watch visits every folder: a large library must not hold up the destructor.
    const auto id = watcher->addWatch (spelling, this, true, &scanCancelled);
    if (id <= 0)
        return;

    {
        const std::lock_guard<std::mutex> lock (watchLock);
        watches[id] = Watch { &model, filter, spelling };
    }
    watcher->watch();
}

bool DirectoryModelSync::isWatching (const DirectoryModel& model) const
{
    const std::lock_guard<std::mutex> lock (watchLock);
    for (const auto& [id, watch] : watches)
        if (watch.model == &model)
            return true;
    return false;
}

size_t DirectoryModelSync::getNumQueuedEvents() const
{
    const std::lock_guard<std::mutex> lock (queueLock);
    return queue.size();
}

void DirectoryModelSync::handleFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                                           watch::Actions::Action action, std::string oldFilename)
{
    std::string root;
    {
        const std::lock_guard<std::mutex> lock (watchLock);
        const auto it = watches.find (id);
        if (it == watches.end())
            return;
        root = it->second.rootSpelling;
    }

    // Only what lies inside the watched folder.
    const auto full = dir + filename;
    if (full.compare (0, root.size(), root) != 0 || (full.size() > root.size() && full[root.size()] != '/'))
        return;

    enqueue ({ id, dir, filename, std::move (oldFilename), (int) action });
}

void DirectoryModelSync::handleMissedFileActions (watch::WatchID id)
{
    enqueue ({ id, {}, {}, {}, 0 });
}

void DirectoryModelSync::enqueue (Event event)
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.push_back (std::move (event));
    }
    post();
}

void DirectoryModelSync::post()
{
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        if (messagePosted)
            return;
        messagePosted = true;
    }

    const bool posted = juce::MessageManager::callAsync ([weak = self] {
        if (auto* sync = weak.get())
            if (! sync->isTimerRunning())
                sync->startTimer (batchIntervalMs);
    });

    if (! posted)
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        messagePosted = false;
    }
}

void DirectoryModelSync::scan (DirectoryModel& model, const juce::FileFilter& filter)
{
    requestScan ({ &model, &filter, false, false });
}

void DirectoryModelSync::watchAndScan (DirectoryModel& model, const juce::FileFilter& filter)
{
    requestScan ({ &model, &filter, false, true });
}

void DirectoryModelSync::requestScan (ScanRequest request)
{
    ++scansInFlight;
    bool started = true;
    {
        const std::lock_guard<std::mutex> lock (scanLock);
        scanRequests.push_back (request);
        if (! scanner.joinable())
        {
            try
            {
                scanner = std::thread ([this] { scanLoop(); });
            }
            catch (const std::system_error&)
            {
                started = false;
                scanRequests.pop_back();
            }
        }
    }

    if (started)
    {
        scanWake.notify_one();
        return;
    }

    // Out of threads: list here rather than leave the tree empty.
    if (request.watchFirst)
        addModel (*request.model, request.filter);
    {
        const std::lock_guard<std::mutex> lock (queueLock);
        listings.push_back ({ request, DirectoryScan::list (juce::File (request.model->getRootPath()), *request.filter) });
    }
    post();
}

void DirectoryModelSync::scanLoop()
{
    DirectoryScan::Limits limits;
    limits.cancelled = &scanCancelled;

    for (;;)
    {
        ScanRequest request;
        juce::String folder;
        {
            std::unique_lock<std::mutex> lock (scanLock);
            scanWake.wait (lock, [this] { return scannerStopping || ! scanRequests.empty(); });
            if (scannerStopping)
                return;
            request = scanRequests.front();
            scanRequests.pop_front();
            // Set once before the model is watched and never changed, so it reads safely here.
            folder = request.model->getRootPath();
        }

        // Watching starts before the listing, so that nothing changed meanwhile is missed.
        if (request.watchFirst)
            addModel (*request.model, request.filter);
        auto entries = DirectoryScan::list (juce::File (folder), *request.filter, limits);
        if (scanCancelled.load())
            return;

        {
            const std::lock_guard<std::mutex> lock (queueLock);
            listings.push_back ({ request, std::move (entries) });
        }
        post();
    }
}

void DirectoryModelSync::stopScanning()
{
    scanCancelled = true;
    {
        const std::lock_guard<std::mutex> lock (scanLock);
        scannerStopping = true;
    }
    scanWake.notify_one();
    // A cancelled watch set-up ends at its next folder, a cancelled listing at its next entry.
    if (scanner.joinable())
        scanner.join();
}

void DirectoryModelSync::timerCallback()
{
    stopTimer();
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::milliseconds (sliceMs);

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        for (auto& event : queue)
            pending.push_back (std::move (event));
        queue.clear();
        for (auto& listing : listings)
            readyListings.push_back (std::move (listing));
        listings.clear();
        messagePosted = false;
    }

    // A listener of the tree may delete the owner of this object.
    const juce::WeakReference<DirectoryModelSync> alive (this);
    for (;;)
    {
        if (merging != nullptr)
        {
            // Held here while it runs: if a listener deletes this object, the merge goes with
            // this frame, not under its own feet.
            auto merge = std::move (merging);
            const bool done = merge->applyUntil (deadline, [&alive] { return alive.get() != nullptr; });
            if (alive.get() == nullptr)
                return;
            if (! done)
            {
                merging = std::move (merge);
                break;
            }
            --scansInFlight;
            continue;
        }

        if (! readyListings.empty())
        {
            auto listing = std::move (readyListings.front());
            readyListings.pop_front();
            merging = std::make_unique<DirectoryModel::ListingMerge> (*listing.request.model, std::move (listing.entries),
                                                                     listing.request.removeUnlisted);
            continue;
        }

        // What was heard while a folder is listed waits for the listing.
        if (scansInFlight > 0 || pending.empty() || std::chrono::steady_clock::now() >= deadline)
            break;

        auto event = std::move (pending.front());
        pending.pop_front();

        if (event.action == 0)
        {
            Watch watch;
            {
                const std::lock_guard<std::mutex> lock (watchLock);
                const auto it = watches.find (event.id);
                if (it == watches.end())
                    continue;
                watch = it->second;
            }
            // Looked at again on the scanning thread; without a filter nothing would be listed.
            if (watch.filter != nullptr)
                requestScan ({ watch.model, watch.filter, true, false });
            else
                watch.model->reconcile (nullptr);
        }
        else
        {
            applyFileAction (event.id, event.dir, event.filename, (watch::Actions::Action) event.action, std::move (event.oldFilename));
        }

        if (alive.get() == nullptr)
            return;
    }

    // The rest follows after a pause. JUCE drains its whole queue in one go on Linux, so the
    // host's own loop only gets its turn once the queue runs empty: the pause starts after the
    // views have laid out this slice (their updates were posted before this message) and lasts
    // long enough for the repaint that follows.
    const bool more = merging != nullptr || ! readyListings.empty() || (scansInFlight == 0 && ! pending.empty());
    if (more)
    {
        juce::MessageManager::callAsync ([weak = juce::WeakReference<DirectoryModelSync> (this), started] {
            const auto spent = (int) std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - started).count();
            if (auto* sync = weak.get())
                sync->startTimer (juce::jmax (2 * sliceMs, spent));
        });
    }
}

void DirectoryModelSync::applyFileAction (watch::WatchID id, const std::string& dir, const std::string& filename,
                                          watch::Actions::Action action, std::string oldFilename)
{
    Watch watch;
    {
        const std::lock_guard<std::mutex> lock (watchLock);
        const auto it = watches.find (id);
        if (it == watches.end())
            return;
        watch = it->second;
    }

    const auto full = dir + filename;
    if (! DirectoryScan::isValidName (full) || ! juce::File::isAbsolutePath (juce::String::fromUTF8 (full.c_str(), (int) full.size())))
        return;

    const juce::File file (juce::String::fromUTF8 (full.c_str(), (int) full.size()));

    switch (action)
    {
        case watch::Actions::Add:
            addFile (watch, file);
            break;

        case watch::Actions::Delete:
            deleteFile (watch, file);
            break;

        case watch::Actions::Modified:
        {
            if (watch.filter != nullptr && ! file.isDirectory() && ! watch.filter->isFileSuitable (file))
                break;
            // A change to a file the tree does not show makes no node.
            auto node = watch.model->findNode (file, false);
            if (! node.isValid())
                break;
            for (auto* handler : watch.model->getUpdateHandlers())
                handler->fileModified (node, file);
            break;
        }

        case watch::Actions::Moved:
        {
            const auto old = dir + oldFilename;
            if (DirectoryScan::isValidName (oldFilename))
                deleteFile (watch, juce::File (juce::String::fromUTF8 (old.c_str(), (int) old.size())));
            addFile (watch, file);
            break;
        }

        default:
            break;
    }
}

void DirectoryModelSync::addFile (const Watch& watch, const juce::File& file)
{
    auto& model = *watch.model;
    const bool isFolder = file.isDirectory();

    if (watch.filter != nullptr && ! (isFolder ? DirectoryScan::containsAnyKept (file, *watch.filter) : watch.filter->isFileSuitable (file)))
        return;

    // A file that takes the place of another (written beside it and renamed over it) is a new
    // file: its node is made anew.
    auto existing = model.findNode (file, false);
    if (existing.isValid() && ! isFolder && (int) existing[properties::fileType] == otherNode && existing != model.getRoot())
        existing.getParent().removeChild (existing, nullptr);

    auto node = model.findNode (file, true);
    if (! node.isValid())
        return;

    // Folders made on the way get their properties, outermost first.
    juce::Array<juce::ValueTree> bare;
    for (auto up = node.getParent(); up.isValid() && up != model.getRoot(); up = up.getParent())
        if (! up.hasProperty (properties::fileType))
            bare.insert (0, up);
    for (auto& folder : bare)
    {
        auto folderFile = file;
        for (auto n = node; n != folder; n = n.getParent())
            folderFile = folderFile.getParentDirectory();
        model.updateNode (folder, folderFile);
    }

    model.updateNode (node, file, isFolder);
}

void DirectoryModelSync::deleteFile (const Watch& watch, const juce::File& file)
{
    auto node = watch.model->findNode (file, false);
    auto parent = node.getParent();
    if (node.isValid() && parent.isValid() && node != watch.model->getRoot())
        parent.removeChild (node, nullptr);
}
} // namespace zdm
