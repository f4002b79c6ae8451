// What callers rely on beyond single changes: ids and errors, spelling, thread and descriptor
// hygiene, shutdown, and the ways the kernel can lose events.
#include "WatchTestSupport.h"

#include "presets/zdm/watch/FileSystemKind.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace zdm::watch::test
{
namespace
{
// One back end under test: polling selects it through Options, and deadline bounds every wait a
// test makes on it.
struct Backend
{
    const char* name;
    bool polling;
    std::chrono::milliseconds deadline;
};

// Every WatchContract test runs on both back ends; each name becomes the test-name suffix through
// the lambda of INSTANTIATE_TEST_SUITE_P below.
const Backend backends[] = { { "Inotify", false, hangDeadline }, { "Polling", true, hangDeadline } };

class WatchContract : public ::testing::TestWithParam<Backend>
{
protected:
    // Aggregate initialization sets only the first member of Options from the polling flag; every
    // other option keeps its default.
    FileWatcher::Options options() const { return FileWatcher::Options { GetParam().polling }; }
    std::chrono::milliseconds deadline() const { return GetParam().deadline; }
};

// Matches dir character for character, trailing slash included, so callers build the expected
// spelling exactly as the watch reports it.
bool hasAdd (const std::vector<Record>& r, const std::string& dir, const std::string& name)
{
    return indexOf (r, Actions::Add, dir, name) >= 0;
}

// Descriptor numbers open in this process, read from /proc/self/fd; it is a snapshot only, so
// descriptors other threads open or close afterwards are not reflected.
std::set<int> openDescriptors()
{
    std::set<int> fds;
    for (const auto& e : fs::directory_iterator ("/proc/self/fd"))
        fds.insert (std::stoi (e.path().filename().string()));
    // Without the listing's own descriptor, closed by now.
    for (auto it = fds.begin(); it != fds.end();)
        it = ::fcntl (*it, F_GETFD) < 0 ? fds.erase (it) : std::next (it);
    return fds;
}

// The inotify instance opened since `before` was taken, or -1.
int newInotifyDescriptor (const std::set<int>& before)
{
    for (const int fd : openDescriptors())
    {
        // The error_code overload keeps a descriptor that closed since the listing from throwing;
        // its empty result just fails the comparison.
        std::error_code ec;
        if (before.count (fd) == 0 && fs::read_symlink ("/proc/self/fd/" + std::to_string (fd), ec).string() == "anon_inode:inotify")
            return fd;
    }
    // Callers assert against -1, which means the watcher opened no inotify instance since the
    // snapshot.
    return -1;
}

// The kernel's own account of an inotify instance: one line per watch it holds.
int kernelWatchCount (int inotifyFd)
{
    // If the fdinfo file cannot be opened, getline fails at once and the count is 0, the same as
    // an instance that holds no watches.
    std::ifstream in ("/proc/self/fdinfo/" + std::to_string (inotifyFd));
    int count = 0;
    for (std::string line; std::getline (in, line);)
        if (line.rfind ("inotify wd:", 0) == 0)
            ++count;
    return count;
}
} // namespace

// Ids start at 1 and only grow: re-adding a folder after removing it gets an id above every
// earlier one, and a refused add in between does not break the order.
TEST_P (WatchContract, IdsCountFromOneAndAreNeverReused)
{
    TempFolder a, b, c;
    Recorder recorder;
    FileWatcher watcher (options());

    const WatchID first = watcher.addWatch (a.path.string(), &recorder, true);
    EXPECT_EQ (first, 1);
    // A missing folder is refused with FileNotFound even though it lies inside a folder that is
    // already watched.
    EXPECT_EQ (watcher.addWatch ((a.path / "missing").string(), &recorder, true), Errors::FileNotFound);
    const WatchID second = watcher.addWatch (b.path.string(), &recorder, true);
    EXPECT_GT (second, first);
    watcher.removeWatch (first);
    const WatchID third = watcher.addWatch (a.path.string(), &recorder, true);
    EXPECT_GT (third, second) << "a removed id comes back";
    const WatchID fourth = watcher.addWatch (c.path.string(), &recorder, true);
    EXPECT_GT (fourth, third);
}

// Each refused add returns its error instead of an id, and the folder it named stays unwatched
// even after it appears.
TEST_P (WatchContract, BadFoldersAreRefusedAndNeverReport)
{
    TempFolder t;
    writeFile (t.path / "file.quorvel");
    fs::create_directories (t.path / "ok");
    Recorder recorder;
    FileWatcher watcher (options());

    struct Case
    {
        std::string path;
        FileWatchListener* listener;
        WatchID expected;
    };
    // A missing path, a regular file, an empty path and a null listener; only the last case lacks
    // the valid recorder.
    const Case cases[] = {
        { (t.path / "nothing").string(), &recorder, Errors::FileNotFound },
        { (t.path / "file.quorvel").string(), &recorder, Errors::FileOutOfScope },
        { "", &recorder, Errors::Unspecified },
        { (t.path / "ok").string(), nullptr, Errors::Unspecified },
    };
    for (const auto& c : cases)
        EXPECT_EQ (watcher.addWatch (c.path, c.listener, true), c.expected) << c.path;

    const WatchID id = watcher.addWatch ((t.path / "ok").string(), &recorder, true);
    ASSERT_GT (id, 0);
    // The same folder spelt with a trailing slash counts as a repeat, so the watcher compares
    // folders, not spellings.
    EXPECT_EQ (watcher.addWatch ((t.path / "ok/").string(), &recorder, true), Errors::FileRepeated);
    watcher.watch();

    // The refused folder is created and written to before ok/seen.quorvel, so a report for it
    // would come no later than the one awaited.
    fs::create_directories (t.path / "nothing");
    writeFile (t.path / "nothing" / "late.quorvel");
    writeFile (t.path / "ok" / "seen.quorvel");
    // The wait ends at the first record, so the loop below checks every record delivered by then.
    ASSERT_TRUE (recorder.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, deadline()));
    for (const auto& r : recorder.records())
        EXPECT_EQ (r.id, id);
}

TEST_P (WatchContract, UnreadableFolderIsRefused)
{
    // Permission bits do not stop root, so the refusal cannot be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    TempFolder t;
    fs::create_directories (t.path / "closed");
    fs::permissions (t.path / "closed", fs::perms::none);
    Recorder recorder;
    FileWatcher watcher (options());
    EXPECT_EQ (watcher.addWatch ((t.path / "closed").string(), &recorder, true), Errors::FileNotReadable);
    // Gives the owner access back before the test ends.
    fs::permissions (t.path / "closed", fs::perms::owner_all);
}

TEST_P (WatchContract, DirIsTheCallersSpellingPlusTheSubfolder)
{
    TempFolder t, u;
    fs::create_directories (t.path / "Presets" / "sub");
    Recorder recorder, other; // listeners outlive the watcher
    FileWatcher watcher (options());

    // Spelt with a redundant "." and a trailing slash: reported as given.
    const std::string spelling = (t.path / "." / "Presets").string() + "/";
    // The spelling keeps the "." and the trailing slash; records for top.quorvel carry it verbatim
    // and those for the subfolder append "sub/" to it.
    const WatchID id = watcher.addWatch (spelling, &recorder, true);
    ASSERT_GT (id, 0);
    watcher.watch();

    writeFile (t.path / "Presets" / "top.quorvel");
    writeFile (t.path / "Presets" / "sub" / "inner.quorvel");
    EXPECT_TRUE (recorder.waitUntil (
        [&] (const auto& r, const auto&) { return hasAdd (r, spelling, "top.quorvel") && hasAdd (r, spelling + "sub/", "inner.quorvel"); },
        deadline()))
        << describe (recorder.records());

    // Without a trailing slash, one is added.
    const WatchID plain = watcher.addWatch (u.path.string(), &other, true);
    // The watch above was added while the thread already ran; this write shows it reports without
    // restarting watch().
    writeFile (u.path / "x.quorvel");
    EXPECT_TRUE (other.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, u.path.string() + "/", "x.quorvel"); },
                                  deadline()))
        << describe (other.records());
    // Every record of other carries the second id; the first watch's events go to recorder only.
    for (const auto& r : other.records())
        EXPECT_EQ (r.id, plain);
}

TEST_P (WatchContract, NonRecursiveWatchSeesOnlyItsOwnEntries)
{
    TempFolder t;
    fs::create_directories (t.path / "sub");
    Recorder recorder;
    FileWatcher watcher (options());
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, false);
    ASSERT_GT (id, 0);
    watcher.watch();

    // Written inside an existing subfolder, which a non-recursive watch does not cover.
    writeFile (t.path / "sub" / "hidden.quorvel");
    // made is an entry of the root and must be reported; made/deeper lies one level below and must
    // not.
    fs::create_directories (t.path / "made" / "deeper");
    // Written last, so its record marks the point by which the earlier changes would have been
    // reported.
    writeFile (t.path / "last.quorvel");
    const std::string dir = t.path.string() + "/";
    ASSERT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, dir, "last.quorvel"); }, deadline()));
    const auto records = recorder.records();
    EXPECT_TRUE (hasAdd (records, dir, "made"));
    // Every record's dir is the root spelling, so nothing from sub or made came through.
    for (const auto& r : records)
        EXPECT_EQ (r.dir, dir) << describe (records);
}

// A callback counts as late when it observes removed; removed is set only after removeWatch
// returns, so late counts callbacks that were still running or started after the return.
TEST_P (WatchContract, NoCallbackRunsOrStartsAfterRemoveWatchReturns)
{
    TempFolder t, barrierFolder;
    std::atomic<bool> removed { false };
    std::atomic<int> late { 0 };
    std::atomic<int> calls { 0 };
    Recorder barrier;
    FileWatcher watcher (options());
    auto recorder = std::make_unique<Recorder>();
    // The callback spins for 2 ms, checking removed throughout and once more at the end, so one
    // still running when removeWatch returns is caught.
    recorder->onEvent = [&] (const Record&) {
        ++calls;
        // Keep the callback busy so that removeWatch meets it running.
        const auto until = std::chrono::steady_clock::now() + 2ms;
        while (std::chrono::steady_clock::now() < until)
            if (removed)
                ++late;
        if (removed)
            ++late;
    };
    const WatchID id = watcher.addWatch (t.path.string(), recorder.get(), true);
    ASSERT_GT (id, 0);
    watcher.watch();

    std::atomic<bool> stop { false };
    // Rewrites f0 to f39 in turn with the counter as content, so events keep coming until stop is
    // set.
    std::thread writer ([&] {
        for (int i = 0; ! stop; ++i)
        {
            writeFile (t.path / ("f" + std::to_string (i % 40)), std::to_string (i));
            std::this_thread::yield();
        }
    });
    // Twice the usual deadline; five records prove callbacks are flowing before the removal.
    ASSERT_TRUE (recorder->waitUntil ([] (const auto& r, const auto&) { return r.size() >= 5; }, deadline() * 2));

    watcher.removeWatch (id);
    removed = true;
    recorder.reset(); // a listener may go away as soon as removeWatch returns
    stop = true;
    writer.join();

    // Further changes must not reach the freed listener (the sanitizer builds would notice).
    ASSERT_GT (watcher.addWatch (barrierFolder.path.string(), &barrier, false), 0);
    // Two rounds through a fresh watch on another folder give the thread time to deliver anything
    // still queued for the removed watch; each round waits for its own record.
    for (int i = 0; i < 2; ++i)
    {
        writeFile (barrierFolder.path / ("b" + std::to_string (i)));
        ASSERT_TRUE (barrier.waitUntil ([i] (const auto& r, const auto&) { return static_cast<int> (r.size()) > i; }, deadline()));
    }
    // calls above zero shows callbacks did run, so a zero late count is not vacuous.
    EXPECT_GT (calls.load(), 0);
    EXPECT_EQ (late.load(), 0);
}

TEST_P (WatchContract, RemoveWatchFromItsOwnCallbackDoesNotDeadlock)
{
    TempFolder t, u;
    std::atomic<int> removals { 0 };
    Recorder recorder, other;
    FileWatcher watcher (options());
    WatchID id = 0;
    // The listener removes its own watch from inside the callback; removeWatch must not wait for
    // the very callback it is called from.
    recorder.onEvent = [&] (const Record& r) {
        watcher.removeWatch (r.id);
        ++removals;
    };
    id = watcher.addWatch (t.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    watcher.watch();

    // Five files give five or more events; only the first may reach the listener, since it removes
    // its watch on that one.
    for (int i = 0; i < 5; ++i)
        writeFile (t.path / ("f" + std::to_string (i)));
    ASSERT_TRUE (recorder.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, deadline()));

    // The watcher still works for others, and the removed watch reported only once.
    ASSERT_GT (watcher.addWatch (u.path.string(), &other, false), 0);
    writeFile (u.path / "x");
    ASSERT_TRUE (other.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, deadline()));
    // Checked after the other watch has reported, so further events for the removed watch had time
    // to arrive.
    EXPECT_EQ (recorder.records().size(), 1u);
    EXPECT_EQ (removals.load(), 1);
}

TEST_P (WatchContract, DestructionWakesTheThreadInsteadOfWaitingOutAPoll)
{
    TempFolder t;
    fs::create_directories (t.path / "a" / "b");
    Recorder recorder;
    // Elapsed time: the destructor must wake the thread, not wait out its poll. With polls
    // 2000 ms apart, and the last one just done when an event has come, waiting one out takes
    // far longer than the limit below; the limit allows the thread a late start on a loaded machine.
    auto slowPolls = options();
    slowPolls.pollIntervalMs = 2000;
    // Once with no watch at all and once with a watch that has just reported.
    for (const bool withWatch : { false, true })
    {
        // Both back ends get the 2000 ms interval.
        auto watcher = std::make_unique<FileWatcher> (slowPolls);
        if (withWatch)
            ASSERT_GT (watcher->addWatch (t.path.string(), &recorder, true), 0);
        watcher->watch();
        // Without a watch nothing reports this write; with one, waiting for its record leaves the
        // thread just past an event, at the start of its wait.
        writeFile (t.path / "a" / "x");
        if (withWatch)
            ASSERT_TRUE (recorder.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, deadline()));

        const auto start = std::chrono::steady_clock::now();
        watcher.reset();
        // The limit is half of the 2000 ms interval.
        EXPECT_LT (std::chrono::steady_clock::now() - start, 1000ms) << "with a watch: " << withWatch;
    }
}

TEST_P (WatchContract, CancelledSetUpKeepsNothing)
{
    TempFolder t;
    fs::create_directories (t.path / "a" / "b");
    Recorder abandoned, recorder;
    FileWatcher watcher (options());
    // Already set before the call, so the set-up stops at its first check and returns Cancelled.
    const std::atomic<bool> cancelled { true };
    EXPECT_EQ (watcher.addWatch (t.path.string(), &abandoned, true, &cancelled), Errors::Cancelled);

    // The folder is free to be watched again, and only that watch reports.
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    // The cancelled attempt must not have pushed the folder into polling: the new watch uses the
    // back end the parameter asks for.
    EXPECT_EQ (watcher.isPolling (id), GetParam().polling);
    watcher.watch();
    // Two levels deep, so the new watch must cover the whole tree.
    writeFile (t.path / "a" / "b" / "x.quorvel");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/a/b/", "x.quorvel"); },
                                     deadline()));
    // The cancelled listener gets neither records nor missed notices.
    EXPECT_TRUE (abandoned.records().empty()) << describe (abandoned.records());
    EXPECT_TRUE (abandoned.missed().empty());
}

TEST_P (WatchContract, DescriptorsAreClosedOnExec)
{
    TempFolder t;
    fs::create_directories (t.path / "a" / "b");
    // Taken before the watcher exists, so every descriptor missing from it was opened since.
    const auto before = openDescriptors();
    Recorder recorder;
    FileWatcher watcher (options());
    ASSERT_GT (watcher.addWatch (t.path.string(), &recorder, true), 0);
    // Events must flow before the check, so descriptors opened once watching starts are included.
    watcher.watch();
    writeFile (t.path / "a" / "x");
    ASSERT_TRUE (recorder.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, deadline()));

    int checked = 0;
    for (const int fd : openDescriptors())
    {
        if (before.count (fd) != 0)
            continue;
        const int flags = ::fcntl (fd, F_GETFD);
        EXPECT_NE (flags & FD_CLOEXEC, 0) << "descriptor " << fd << " -> "
                                          << fs::read_symlink ("/proc/self/fd/" + std::to_string (fd)).string();
        ++checked;
    }
    // At least one new descriptor must exist, or the loop would pass without checking anything.
    EXPECT_GE (checked, 1);
}

TEST_P (WatchContract, ThrowingListenerDoesNotEndTheThread)
{
    TempFolder t;
    std::atomic<int> thrown { 0 };
    Recorder recorder;
    FileWatcher watcher (options());
    // Throws only for the file named first; the thread must survive the exception and keep
    // delivering.
    recorder.onEvent = [&] (const Record& r) {
        if (r.filename == "first")
        {
            ++thrown;
            throw std::runtime_error ("listener failure");
        }
    };
    ASSERT_GT (watcher.addWatch (t.path.string(), &recorder, false), 0);
    watcher.watch();
    writeFile (t.path / "first");
    // Waits for the throw itself rather than for a record.
    ASSERT_TRUE (recorder.waitUntil ([&] (const auto&, const auto&) { return thrown > 0; }, deadline()));
    writeFile (t.path / "second");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/", "second"); },
                                     deadline()));
}

TEST_P (WatchContract, InvalidUtf8NamesPassThroughAsBytes)
{
    TempFolder t;
    Recorder recorder;
    FileWatcher watcher (options());
    ASSERT_GT (watcher.addWatch (t.path.string(), &recorder, true), 0);
    watcher.watch();
    // Raw bytes that are not valid UTF-8; the record must carry them unchanged, compared byte for
    // byte.
    const std::string name = "bad\xff\xfe.quorvel";
    writeFile (t.path / name);
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/", name); }, deadline()));
}

TEST_P (WatchContract, ChangesBeforeWatchStartsAreReportedAfterwards)
{
    TempFolder t;
    Recorder recorder;
    FileWatcher watcher (options());
    ASSERT_GT (watcher.addWatch (t.path.string(), &recorder, true), 0);
    // Written after addWatch but before watch(), so the change happens while no watching thread
    // runs yet.
    writeFile (t.path / "early.quorvel");
    watcher.watch();
    watcher.watch(); // a second call changes nothing
    // Exactly one Add: neither the early change nor the repeated watch() call may double it.
    EXPECT_TRUE (recorder.waitUntil (
        [&] (const auto& r, const auto&) { return countOf (r, Actions::Add, t.path.string() + "/", "early.quorvel") == 1; },
        deadline()));
}

TEST_P (WatchContract, NestedRootsEachReportWithTheirOwnIdAndSpelling)
{
    TempFolder t;
    fs::create_directories (t.path / "sub");
    Recorder outer, inner;
    FileWatcher watcher (options());
    // The inner root lies inside the outer one, so one change reaches both listeners.
    const WatchID outerId = watcher.addWatch (t.path.string(), &outer, true);
    const WatchID innerId = watcher.addWatch ((t.path / "sub").string(), &inner, true);
    ASSERT_GT (outerId, 0);
    ASSERT_GT (innerId, outerId);
    watcher.watch();

    fs::create_directories (t.path / "sub" / "new");
    writeFile (t.path / "sub" / "new" / "x.quorvel");
    // The same folder in two spellings: each watch reports from its own root, with its own id.
    const std::string outerDir = t.path.string() + "/sub/new/";
    const std::string innerDir = (t.path / "sub").string() + "/new/";
    EXPECT_TRUE (outer.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, outerDir, "x.quorvel"); }, deadline()))
        << describe (outer.records());
    EXPECT_TRUE (inner.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, innerDir, "x.quorvel"); }, deadline()))
        << describe (inner.records());

    // Removing one leaves the other watching.
    watcher.removeWatch (outerId);
    writeFile (t.path / "sub" / "new" / "y.quorvel");
    EXPECT_TRUE (inner.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, innerDir, "y.quorvel"); }, deadline()))
        << describe (inner.records());
    // Checked once inner has seen y.quorvel; no record of the removed outer watch may name it.
    for (const auto& r : outer.records())
        EXPECT_NE (r.filename, "y.quorvel");
}

TEST_P (WatchContract, RenamedParentOfTheRootIsReportedWithTheNextChange)
{
    TempFolder t;
    fs::create_directories (t.path / "a" / "Presets" / "sub");
    Recorder recorder;
    FileWatcher watcher (options());
    const WatchID id = watcher.addWatch ((t.path / "a" / "Presets").string(), &recorder, true);
    ASSERT_GT (id, 0);
    watcher.watch();

    // The old paths lead nowhere now; the listener must look again rather than get them.
    fs::rename (t.path / "a", t.path / "b");
    // Changes under the new name, a folder and a file, neither of which the listener may receive.
    fs::create_directories (t.path / "b" / "Presets" / "sub" / "made");
    writeFile (t.path / "b" / "Presets" / "x.quorvel");
    ASSERT_TRUE (recorder.waitUntil ([] (const auto&, const auto& m) { return ! m.empty(); }, deadline()));
    // The watch is reported as missed exactly once, with its own id.
    EXPECT_EQ (recorder.missed(), std::vector<WatchID> { id });
    EXPECT_TRUE (recorder.records().empty()) << describe (recorder.records());
}

// The suffix after each test name is the back end's name, Inotify or Polling.
INSTANTIATE_TEST_SUITE_P (Backends, WatchContract, ::testing::ValuesIn (backends),
                          [] (const auto& info) { return std::string (info.param.name); });

// The kernel's queue holds max_queued_events; a listener that stalls lets it overflow.
TEST (InotifyLimits, QueueOverflowIsReportedOnceAndWatchingGoesOn)
{
    // Used when the proc file cannot be read.
    int limit = 16384;
    if (std::ifstream in ("/proc/sys/fs/inotify/max_queued_events"); in)
        in >> limit;
    // Filling a longer queue would take too many writes.
    if (limit > 200000)
        GTEST_SKIP() << "queue too long to fill quickly: " << limit;

    TempFolder t;
    fs::create_directories (t.path / "sub");
    std::mutex gate;
    Recorder recorder;
    // Default options; the assertion below confirms the watch uses inotify.
    FileWatcher watcher;
    // The test holds gate, so the listener blocks in its first callback and the thread stops
    // reading the kernel queue.
    std::unique_lock<std::mutex> held (gate);
    recorder.onEvent = [&] (const Record&) { std::lock_guard<std::mutex> wait (gate); };
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    ASSERT_FALSE (watcher.isPolling (id));
    watcher.watch();

    // Its event is meant to reach the listener first and stall it before the burst.
    writeFile (t.path / "stall");
    // Each new file queues a create and a close; some may be read before the listener stalls.
    for (int i = 0; i < limit + 1000; ++i)
        writeFile (t.path / "sub" / std::to_string (i));
    // Releasing gate lets the listener drain the queue; the overflow must then be reported as
    // missed.
    held.unlock();

    // Waits with the long deadline, since thousands of queued events are delivered first.
    ASSERT_TRUE (recorder.waitUntil ([] (const auto&, const auto& m) { return ! m.empty(); }, hangDeadline));
    writeFile (t.path / "sub" / "after.quorvel");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/sub/", "after.quorvel"); },
                                     hangDeadline));
    // Reported once, with the watch's id, for the whole overflow.
    EXPECT_EQ (recorder.missed(), std::vector<WatchID> { id });
}

TEST (InotifyLimits, RunningOutOfWatchesIsReportedOnceThenPolled)
{
    TempFolder t;
    fs::create_directories (t.path / "a");
    Recorder recorder;
    FileWatcher::Options options;
    options.maxSystemWatches = 3; // root, a, and one more
    FileWatcher watcher (options);
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    ASSERT_FALSE (watcher.isPolling (id));
    watcher.watch();

    // Root and a hold two kernel watches; b takes the third and last, and c would need a fourth,
    // which the limit refuses.
    for (const char* name : { "b", "c" })
        fs::create_directories (t.path / name);
    const std::string dir = t.path.string() + "/";
    ASSERT_TRUE (recorder.waitUntil ([&] (const auto&, const auto& m) { return ! m.empty(); }, hangDeadline));
    // b was set up within the limit and is reported normally.
    EXPECT_TRUE (hasAdd (recorder.records(), dir, "b"));

    // From then on the tree is polled, folders beyond the limit too.
    EXPECT_TRUE (watcher.isPolling (id));
    fs::create_directories (t.path / "d");
    writeFile (t.path / "c" / "x.quorvel");
    writeFile (t.path / "d" / "y.quorvel");
    EXPECT_TRUE (recorder.waitUntil (
        [&] (const auto& r, const auto&) { return hasAdd (r, dir + "c/", "x.quorvel") && hasAdd (r, dir + "d/", "y.quorvel"); }, hangDeadline))
        << describe (recorder.records());
    // Running out is reported as missed once, though both c and d lie beyond the limit.
    EXPECT_EQ (recorder.missed(), std::vector<WatchID> { id });
}

TEST (InotifyLimits, TreeBeyondTheWatchLimitIsPolled)
{
    TempFolder t, u;
    for (const char* name : { "a", "b", "c" })
        fs::create_directories (t.path / name);
    Recorder recorder, other;
    FileWatcher::Options options;
    // Root, a, b and c need four kernel watches, more than the two allowed, so the set-up falls
    // back to polling at once.
    options.maxSystemWatches = 2;
    FileWatcher watcher (options);
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, true);
    // Still id 1: the failed inotify attempt does not use up an id.
    EXPECT_EQ (id, 1);
    EXPECT_TRUE (watcher.isPolling (id));
    watcher.watch();
    writeFile (t.path / "c" / "x.quorvel");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/c/", "x.quorvel"); },
                                     hangDeadline));

    // The kernel watches of the failed attempt were given back.
    const WatchID small = watcher.addWatch (u.path.string(), &other, false);
    ASSERT_GT (small, 0);
    // A non-recursive watch needs one kernel watch; it gets one only if the two taken by the
    // failed attempt were released.
    EXPECT_FALSE (watcher.isPolling (small));
}

// Setting up a watch visits every folder of a tree under the watcher's lock; a caller that has to
// go (the plug-in closing over a large library) cancels it from another thread.
TEST (InotifySetUp, CancelledFromAnotherThreadStopsAtTheNextFolderAndGivesEveryWatchBack)
{
    TempFolder t;
    // 40 a-folders plus 40 × 49 b-folders make 2000; with the root, a finished set-up holds 2001
    // kernel watches.
    constexpr int folders = 2000;
    for (int a = 0; a < 40; ++a)
        for (int b = 0; b < 49; ++b)
            fs::create_directories (t.path / ("a" + std::to_string (a)) / ("b" + std::to_string (b)));

    const auto before = openDescriptors();
    Recorder abandoned, recorder;
    FileWatcher watcher;
    // Found straight after construction, so the watcher must open its inotify instance before any
    // watch is added.
    const int inotifyFd = newInotifyDescriptor (before);
    ASSERT_GE (inotifyFd, 0);

    // Told to stop once the kernel holds a quarter of the watches, so that it stops deep inside
    // the tree. On a busy machine the set-up may still finish before the flag is set; then it is
    // removed and tried again.
    bool interrupted = false;
    const auto end = std::chrono::steady_clock::now() + hangDeadline;
    while (! interrupted && std::chrono::steady_clock::now() < end)
    {
        std::atomic<bool> cancelled { false };
        std::atomic<bool> done { false };
        WatchID id = 0;
        // addWatch runs on its own thread, so the main thread can watch the kernel count and set
        // the flag while the set-up works.
        std::thread setUp ([&] {
            id = watcher.addWatch (t.path.string(), &abandoned, true, &cancelled);
            done = true;
        });
        // Spins until 500 watches exist or the set-up has already finished.
        while (! done && kernelWatchCount (inotifyFd) < folders / 4)
            std::this_thread::yield();
        cancelled = true;
        const int atCancel = kernelWatchCount (inotifyFd);
        int most = atCancel;
        // Samples the count while the set-up winds down, keeping the highest value seen.
        while (! done)
            most = std::max (most, kernelWatchCount (inotifyFd));
        setUp.join();

        // The set-up finished before it saw the flag: it must then hold all 2001 watches; the
        // watch is removed and the loop tries again.
        if (id > 0)
        {
            EXPECT_EQ (kernelWatchCount (inotifyFd), folders + 1);
            watcher.removeWatch (id);
            continue;
        }
        interrupted = true;
        EXPECT_EQ (id, Errors::Cancelled);
        // The folder it was at when told may still get its watch; no folder after it does.
        EXPECT_LE (most, atCancel + 1);
        // Every watch added before the cancel was given back.
        EXPECT_EQ (kernelWatchCount (inotifyFd), 0);
    }
    ASSERT_TRUE (interrupted);

    // Nothing of it is left behind: the tree can be watched again, and only that watch reports.
    const WatchID id = watcher.addWatch (t.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    EXPECT_FALSE (watcher.isPolling (id));
    // 2001 again, so no watch of the cancelled attempt lingers alongside the new ones.
    EXPECT_EQ (kernelWatchCount (inotifyFd), folders + 1);
    watcher.watch();
    // The last folder created, deep in the tree, shows the new watch reaches all of it.
    writeFile (t.path / "a39" / "b48" / "x.quorvel");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/a39/b48/", "x.quorvel"); },
                                     hangDeadline));
    EXPECT_TRUE (abandoned.records().empty()) << describe (abandoned.records());
    EXPECT_TRUE (abandoned.missed().empty());
}

// Hosts run out of descriptors or inotify instances; the watcher must still follow the folders.
TEST (InotifyLimits, WithoutAnInotifyInstanceEverythingIsPolled)
{
    TempFolder t;
    Recorder recorder;

    // Room for exactly one more descriptor (the wake-up one), none for the inotify instance.
    std::vector<int> free;
    // The two lowest free descriptor numbers, found by probing upward from 0.
    for (int fd = 0; free.size() < 2; ++fd)
        if (::fcntl (fd, F_GETFD) < 0)
            free.push_back (fd);
    rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Only descriptors below the limit may be opened, so free[0] alone fits: with 0 to 4 taken and
    // 5 and 6 free, a limit of 6 lets only descriptor 5 open.
    tight.rlim_cur = static_cast<rlim_t> (free[1]);
    // Polls 2000 ms apart: see DestructionWakesTheThreadInsteadOfWaitingOutAPoll for the limit at the end.
    FileWatcher::Options slowPolls;
    slowPolls.pollIntervalMs = 2000;
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &tight), 0);
    auto watcher = std::make_unique<FileWatcher> (slowPolls);
    // Restored right after construction, so only the constructor ran under the tight limit.
    ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &saved), 0);

    const WatchID id = watcher->addWatch (t.path.string(), &recorder, true);
    // Still id 1, and polled from the start because no inotify instance exists.
    ASSERT_EQ (id, 1);
    EXPECT_TRUE (watcher->isPolling (id));
    watcher->watch();
    fs::create_directories (t.path / "sub");
    writeFile (t.path / "sub" / "x.quorvel");
    EXPECT_TRUE (recorder.waitUntil ([&] (const auto& r, const auto&) { return hasAdd (r, t.path.string() + "/sub/", "x.quorvel"); },
                                     hangDeadline));

    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    // The same half-interval limit as the destruction test, here with a polled watch.
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1000ms);
}

TEST (FileSystemKind, NetworkAndFuseFileSystemsArePolled)
{
    struct Case
    {
        long magic;
        bool remote;
    };
    // Raw f_type values with their expected answers; the comments name each file system.
    const Case cases[] = {
        { 0x6969, true },               // NFS
        { 0xff534d42, true },           // CIFS
        { 0xfe534d42, true },           // SMB2
        { 0x65735546, true },           // FUSE
        { 0x01021997, true },           // 9p
        { 0xef53, false },              // ext4
        { 0x01021994, false },          // tmpfs
        { 0x9123683e, false },          // btrfs
        { 0x58465342, false },          // xfs
        { 0x794c7630, false },          // overlayfs
        { static_cast<long> (0xffffffff65735546), true }, // sign-extended f_type
    };
    // The last case passes only if a value whose upper 32 bits are all ones is classified like its
    // low 32 bits, which equal those of the FUSE entry.
    for (const auto& c : cases)
        EXPECT_EQ (detail::isRemoteFileSystemType (c.magic), c.remote) << std::hex << c.magic;
    // Expects /tmp on the test machine to be on a local file system.
    EXPECT_FALSE (detail::isOnRemoteFileSystem ("/tmp"));
}
} // namespace zdm::watch::test
