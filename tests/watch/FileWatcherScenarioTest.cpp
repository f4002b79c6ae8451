// Each change a user or another program makes to a watched preset tree, on both back ends, on
// real folders: the events must rebuild the tree exactly, in time, and say what happened.
#include "WatchTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zdm::watch::test
{
namespace
{
// Same shape as in the contract tests: the name labels generated tests, polling picks the back
// end, and deadline bounds each wait.
struct Backend
{
    const char* name;
    bool polling;
    std::chrono::milliseconds deadline;
};

const Backend backends[] = { { "Inotify", false, hangDeadline }, { "Polling", true, hangDeadline } };

// root is the watched folder; outside is an unwatched folder used as the source or target of
// moves.
struct Scene
{
    fs::path root;
    fs::path outside;
    std::string spelling; // root as the watch reports it
};

using Records = std::vector<Record>;

// before builds the starting tree ahead of the watch, so its result is part of the start snapshot;
// it may be null. act runs once watching has started, and check inspects the settled records.
struct Scenario
{
    const char* name;
    std::function<void (const Scene&)> before;
    std::function<void (const Scene&)> act;
    std::function<void (const Scene&, const Records&)> check;
};

// Each check asks for what replaying alone cannot prove: the kind of each event, how many there
// are and their order.
const Scenario scenarios[] = {
    { "Create", nullptr, [] (const Scene& s) { writeFile (s.root / "new.quorvel"); },
      [] (const Scene& s, const Records& r) {
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling, "new.quorvel"), 1u);
          EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "new.quorvel"), 0u);
      } },
    { "Write", [] (const Scene& s) { writeFile (s.root / "p.quorvel", "old"); },
      [] (const Scene& s) {
          // Several writes through one descriptor are one change.
          const int fd = ::open ((s.root / "p.quorvel").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
          // An ASSERT inside the lambda returns from it, so a failed open skips the writes.
          ASSERT_GE (fd, 0);
          for (int i = 0; i < 3; ++i)
              ASSERT_EQ (::write (fd, "chunk of a preset ", 18), 18);
          ::close (fd);
      },
      [] (const Scene& s, const Records& r) {
          // Exactly one Modified: three writes through one descriptor opened with O_TRUNC must not
          // be split up or reported as a new file.
          EXPECT_EQ (countOf (r, Actions::Modified, s.spelling, "p.quorvel"), 1u);
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling, "p.quorvel"), 0u);
          EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "p.quorvel"), 0u);
      } },
    { "Rename", [] (const Scene& s) { writeFile (s.root / "a.quorvel"); },
      [] (const Scene& s) { fs::rename (s.root / "a.quorvel", s.root / "b.quorvel"); },
      [] (const Scene& s, const Records& r) {
          // A rename within a folder is one Moved carrying the new and the old name, not a Delete
          // and an Add.
          EXPECT_GE (indexOf (r, Actions::Moved, s.spelling, "b.quorvel", "a.quorvel"), 0);
          EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "a.quorvel"), 0u);
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling, "b.quorvel"), 0u);
      } },
    { "RenameOverExisting",
      [] (const Scene& s) {
          writeFile (s.root / "p.quorvel", "old");
          writeFile (s.root / ".p.quorvel.partial", "new");
      },
      [] (const Scene& s) { fs::rename (s.root / ".p.quorvel.partial", s.root / "p.quorvel"); },
      [] (const Scene& s, const Records& r) {
          // Replacing an existing file by a rename is still a Moved.
          EXPECT_GE (indexOf (r, Actions::Moved, s.spelling, "p.quorvel", ".p.quorvel.partial"), 0);
      } },
    { "MoveBetweenFolders",
      [] (const Scene& s) {
          fs::create_directories (s.root / "x");
          fs::create_directories (s.root / "y");
          writeFile (s.root / "x" / "f.quorvel");
      },
      [] (const Scene& s) { fs::rename (s.root / "x" / "f.quorvel", s.root / "y" / "f.quorvel"); },
      [] (const Scene& s, const Records& r) {
          // Across folders the move is a Delete from x/ followed by an Add in y/, never a Moved.
          const long removed = indexOf (r, Actions::Delete, s.spelling + "x/", "f.quorvel");
          const long added = indexOf (r, Actions::Add, s.spelling + "y/", "f.quorvel");
          EXPECT_GE (removed, 0);
          EXPECT_GT (added, removed);
          EXPECT_EQ (countOf (r, Actions::Moved, s.spelling + "y/", "f.quorvel"), 0u);
      } },
    { "MoveOut", [] (const Scene& s) { writeFile (s.root / "f.quorvel"); },
      [] (const Scene& s) { fs::rename (s.root / "f.quorvel", s.outside / "f.quorvel"); },
      [] (const Scene& s, const Records& r) { EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "f.quorvel"), 1u); } },
    { "MoveInFolderWithContents",
      [] (const Scene& s) {
          fs::create_directories (s.outside / "pack" / "sub");
          writeFile (s.outside / "pack" / "sub" / "deep.quorvel");
          writeFile (s.outside / "pack" / "top.quorvel");
      },
      [] (const Scene& s) {
          fs::rename (s.outside / "pack", s.root / "pack");
          writeFile (s.root / "pack" / "sub" / "later.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          // The arrived folder's contents were never seen, so they must come as Adds: the folder,
          // then its subfolder, then the files.
          const long pack = indexOf (r, Actions::Add, s.spelling, "pack");
          const long sub = indexOf (r, Actions::Add, s.spelling + "pack/", "sub");
          const long top = indexOf (r, Actions::Add, s.spelling + "pack/", "top.quorvel");
          const long deep = indexOf (r, Actions::Add, s.spelling + "pack/sub/", "deep.quorvel");
          EXPECT_GE (pack, 0);
          EXPECT_GT (sub, pack);
          EXPECT_GT (top, sub) << "folders come first";
          EXPECT_GT (deep, sub) << "folders come first";
          // A write after the move shows the arrived subtree is watched.
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling + "pack/sub/", "later.quorvel"), 1u);
      } },
    { "RenameFolderThenWriteInside",
      [] (const Scene& s) {
          fs::create_directories (s.root / "old" / "inner");
          writeFile (s.root / "old" / "inner" / "kept.quorvel");
      },
      [] (const Scene& s) {
          fs::rename (s.root / "old", s.root / "new");
          writeFile (s.root / "new" / "inner" / "fresh.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          const long moved = indexOf (r, Actions::Moved, s.spelling, "new", "old");
          EXPECT_GE (moved, 0);
          // A listener that rebuilds the folder learns what it holds.
          EXPECT_GT (indexOf (r, Actions::Add, s.spelling + "new/inner/", "kept.quorvel"), moved);
          EXPECT_GE (indexOf (r, Actions::Add, s.spelling + "new/inner/", "fresh.quorvel"), 0);
          // No record may use the old folder's path once it has been renamed.
          for (const auto& rec : r)
              EXPECT_EQ (rec.dir.find ("/old/"), std::string::npos) << rec.dir << rec.filename;
      } },
    { "MoveFolderBetweenFolders",
      [] (const Scene& s) {
          fs::create_directories (s.root / "a" / "pack" / "inner");
          fs::create_directories (s.root / "b");
          writeFile (s.root / "a" / "pack" / "inner" / "kept.quorvel");
      },
      [] (const Scene& s) {
          fs::rename (s.root / "a" / "pack", s.root / "b" / "pack");
          writeFile (s.root / "b" / "pack" / "inner" / "fresh.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          // A folder moved between folders is a Delete then an Add, followed by its contents under
          // the new place.
          const long removed = indexOf (r, Actions::Delete, s.spelling + "a/", "pack");
          const long added = indexOf (r, Actions::Add, s.spelling + "b/", "pack");
          EXPECT_GE (removed, 0);
          EXPECT_GT (added, removed);
          EXPECT_GT (indexOf (r, Actions::Add, s.spelling + "b/pack/inner/", "kept.quorvel"), added);
          // Written after the move; reported once under the new path.
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling + "b/pack/inner/", "fresh.quorvel"), 1u);
      } },
    { "MoveFolderOutThenWriteInside",
      [] (const Scene& s) {
          fs::create_directories (s.root / "pack");
          writeFile (s.root / "pack" / "p.quorvel");
      },
      [] (const Scene& s) {
          fs::rename (s.root / "pack", s.outside / "pack");
          writeFile (s.outside / "pack" / "later.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          // The folder moved out is one Delete; the file written into it outside must not be
          // reported.
          EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "pack"), 1u);
          for (const auto& rec : r)
              EXPECT_NE (rec.filename, "later.quorvel") << rec.dir;
      } },
    { "ReplaceFolder",
      [] (const Scene& s) {
          fs::create_directories (s.root / "x");
          writeFile (s.root / "x" / "old.quorvel");
      },
      [] (const Scene& s) {
          fs::remove_all (s.root / "x");
          fs::create_directory (s.root / "x");
          writeFile (s.root / "x" / "new.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          // Only the new file is checked here; the replay comparison covers the rest of the
          // replacement.
          EXPECT_GE (indexOf (r, Actions::Add, s.spelling + "x/", "new.quorvel"), 0);
      } },
    { "MkdirThenImmediateWriteTimes50", nullptr,
      [] (const Scene& s) {
          // Each file is written right after its folder is created, possibly before a watch on
          // that folder exists.
          for (int i = 0; i < 50; ++i)
          {
              const auto folder = s.root / ("d" + std::to_string (i));
              fs::create_directory (folder);
              writeFile (folder / "p.quorvel");
          }
      },
      [] (const Scene& s, const Records& r) {
          for (int i = 0; i < 50; ++i)
          {
              const std::string folder = "d" + std::to_string (i);
              // Each folder and each file exactly once: none lost to the race, none reported
              // twice.
              EXPECT_EQ (countOf (r, Actions::Add, s.spelling, folder), 1u) << folder;
              EXPECT_EQ (countOf (r, Actions::Add, s.spelling + folder + "/", "p.quorvel"), 1u) << folder;
          }
      } },
    { "RemoveTree",
      [] (const Scene& s) {
          fs::create_directories (s.root / "tree" / "sub");
          writeFile (s.root / "tree" / "a.quorvel");
          writeFile (s.root / "tree" / "sub" / "b.quorvel");
      },
      [] (const Scene& s) { fs::remove_all (s.root / "tree"); },
      [] (const Scene& s, const Records& r) { EXPECT_EQ (countOf (r, Actions::Delete, s.spelling, "tree"), 1u); } },
    { "FifoAndLinkLoopsAreJustEntries", nullptr,
      [] (const Scene& s) {
          // A FIFO, a link to itself, a link to the parent and a link looping back to its own
          // folder; following either loop would never end, and opening a FIFO blocks until its
          // other end opens.
          ASSERT_EQ (::mkfifo ((s.root / "pipe.quorvel").c_str(), 0600), 0);
          fs::create_symlink ("self.quorvel", s.root / "self.quorvel");
          fs::create_directory_symlink ("..", s.root / "up");
          fs::create_directories (s.root / "sub");
          fs::create_directory_symlink ("../sub", s.root / "sub" / "again");
      },
      [] (const Scene& s, const Records& r) {
          // Each appears once as a plain entry; the watcher must not descend through up or again.
          for (const char* name : { "pipe.quorvel", "self.quorvel", "up", "sub" })
              EXPECT_EQ (countOf (r, Actions::Add, s.spelling, name), 1u) << name;
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling + "sub/", "again"), 1u);
      } },
    { "LinkedFolderIsNotFollowed",
      [] (const Scene& s) {
          // link, made in before, already points at an unwatched folder.
          fs::create_directories (s.outside / "real");
          fs::create_directory_symlink (s.outside / "real", s.root / "link");
      },
      [] (const Scene& s) {
          writeFile (s.outside / "real" / "x.quorvel");
          fs::create_directory_symlink (s.outside / "real", s.root / "link2");
          // Written after link2 exists, so a watch that followed either link would report it.
          writeFile (s.outside / "real" / "y.quorvel");
      },
      [] (const Scene& s, const Records& r) {
          EXPECT_EQ (countOf (r, Actions::Add, s.spelling, "link2"), 1u);
          // No record's dir passes through a link; link2 itself appears only as a filename.
          for (const auto& rec : r)
              EXPECT_EQ (rec.dir.find ("link"), std::string::npos) << rec.dir << rec.filename;
      } },
};

class WatchScenario : public ::testing::TestWithParam<std::tuple<Backend, Scenario>>
{
};

// Everything done before a barrier file has been reported once the barrier has: the back ends
// report in order, and a poll reports one whole round. Two barriers, because one poll round may
// report the barrier before a change it saw in the same round.
void settle (const Scene& s, Recorder& recorder, WatchID id, std::chrono::milliseconds deadline)
{
    for (int i = 0; i < 2; ++i)
    {
        // Static, so barrier names stay unique across every settle call in the process and never
        // match a record from earlier.
        static int counter = 0;
        const std::string name = ".barrier-" + std::to_string (++counter);
        writeFile (s.root / name);
        ASSERT_TRUE (recorder.waitUntil (
            [&] (const Records& r, const auto&) { return indexOf (r, Actions::Add, s.spelling, name) >= 0; }, deadline))
            << "no event for " << name << " (watch " << id << ")";
    }
}
} // namespace

TEST_P (WatchScenario, EventsRebuildTheTree)
{
    const auto& [backend, scenario] = GetParam();
    TempFolder root, outside;
    // The root is a subfolder of the temp folder; the watch spells it as its path plus a trailing
    // slash.
    const Scene scene { root.path / "Presets", outside.path, (root.path / "Presets").string() + "/" };
    fs::create_directories (scene.root);
    if (scenario.before)
        scenario.before (scene);

    // Snapshot of the disk before watching; replaying the records onto it must reach the disk's
    // later state.
    const auto start = diskTree (scene.root);
    Recorder recorder;
    FileWatcher watcher (FileWatcher::Options { backend.polling });
    const WatchID id = watcher.addWatch (scene.root.string(), &recorder, true);
    ASSERT_GT (id, 0);
    // The watch must use the requested back end, or the polling runs would test inotify.
    ASSERT_EQ (watcher.isPolling (id), backend.polling);
    watcher.watch();

    scenario.act (scene);
    // The target state, taken once act has finished.
    const auto expected = diskTree (scene.root);
    // Succeeds as soon as the records replayed so far rebuild the target.
    const bool inTime = recorder.waitUntil (
        [&] (const Records& r, const auto&) { return replay (start, r, id, scene.spelling) == expected; }, backend.deadline);
    EXPECT_TRUE (inTime) << "events so far:\n" << describe (recorder.records());

    // Settling adds barrier files on disk and in the records alike, so the second comparison still
    // matches unless later events spoiled the tree.
    settle (scene, recorder, id, backend.deadline);
    const auto records = recorder.records();
    EXPECT_EQ (replay (start, records, id, scene.spelling), diskTree (scene.root)) << describe (records);
    scenario.check (scene, records);
    // No scenario may lose events.
    EXPECT_TRUE (recorder.missed().empty());
    // Dumps every event once, whichever check failed.
    if (HasFailure())
        ADD_FAILURE() << "events:\n" << describe (records);
}

// Every back end with every scenario: 2 × 15 cases.
std::vector<std::tuple<Backend, Scenario>> allCases()
{
    std::vector<std::tuple<Backend, Scenario>> cases;
    for (const auto& b : backends)
        for (const auto& s : scenarios)
            cases.emplace_back (b, s);
    return cases;
}

// Names such as Inotify_Create.
INSTANTIATE_TEST_SUITE_P (Backends, WatchScenario, ::testing::ValuesIn (allCases()), [] (const auto& info) {
    return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name;
});

class WatchRoot : public ::testing::TestWithParam<Backend>
{
};

// Both watches share one recorder; only the removed root's id may appear in missed.
TEST_P (WatchRoot, RemovedRootIsReportedOnceAndGoesQuiet)
{
    const Backend backend = GetParam();
    TempFolder parent, other;
    const auto root = parent.path / "Presets";
    fs::create_directories (root / "sub");
    writeFile (root / "sub" / "a.quorvel");

    Recorder recorder;
    FileWatcher watcher (FileWatcher::Options { backend.polling });
    const WatchID id = watcher.addWatch (root.string(), &recorder, true);
    const WatchID otherId = watcher.addWatch (other.path.string(), &recorder, true);
    ASSERT_GT (id, 0);
    ASSERT_GT (otherId, id);
    watcher.watch();

    // Deleting the whole watched root must end in a missed notice for its id.
    fs::remove_all (root);
    ASSERT_TRUE (recorder.waitUntil ([&] (const auto&, const std::vector<WatchID>& m) { return ! m.empty(); }, backend.deadline));

    // Recreated under the same name: the old watch stays quiet.
    fs::create_directories (root);
    // Written into the recreated root, which the old watch must not report.
    writeFile (root / "again.quorvel");
    // settle uses only root and spelling; outside is left empty.
    const Scene otherScene { other.path, {}, other.path.string() + "/" };
    // The barrier on the other watch gives the old one time to report, if it wrongly would.
    settle (otherScene, recorder, otherId, backend.deadline);

    EXPECT_EQ (recorder.missed(), std::vector<WatchID> { id });
    const auto records = recorder.records();
    // Counts records of the old id for the file in the recreated root; zero is required.
    const auto afterMissed = std::count_if (records.begin(), records.end(), [&] (const Record& r) {
        return r.id == id && r.filename == "again.quorvel";
    });
    EXPECT_EQ (afterMissed, 0) << describe (records);
}

TEST_P (WatchRoot, MovedAwayRootIsReportedOnce)
{
    const Backend backend = GetParam();
    TempFolder parent;
    const auto root = parent.path / "Presets";
    fs::create_directories (root);

    Recorder recorder, barrier;
    FileWatcher watcher (FileWatcher::Options { backend.polling });
    const WatchID id = watcher.addWatch (root.string(), &recorder, true);
    ASSERT_GT (id, 0);
    watcher.watch();

    // Moving the root away ends the watch just as deleting it does.
    fs::rename (root, parent.path / "Elsewhere");
    ASSERT_TRUE (recorder.waitUntil ([&] (const auto&, const std::vector<WatchID>& m) { return ! m.empty(); }, backend.deadline));
    // Written into the moved folder; the old watch must not report it.
    writeFile (parent.path / "Elsewhere" / "late.quorvel");
    // A watch on the parent as a barrier: it must report, the old one must not.
    const WatchID barrierId = watcher.addWatch (parent.path.string(), &barrier, false);
    ASSERT_GT (barrierId, 0);
    // Two barrier writes, each waited for, so the back end has reported past late.quorvel.
    writeFile (parent.path / "barrier");
    ASSERT_TRUE (barrier.waitUntil ([] (const auto& r, const auto&) { return ! r.empty(); }, backend.deadline));
    writeFile (parent.path / "barrier2");
    ASSERT_TRUE (barrier.waitUntil ([] (const auto& r, const auto&) { return r.size() >= 2; }, backend.deadline));

    EXPECT_EQ (recorder.missed(), std::vector<WatchID> { id });
    // No record at all under the old watch, not even for the move.
    EXPECT_TRUE (recorder.records().empty()) << describe (recorder.records());
}

// The same suffix naming as the contract suite: Inotify or Polling.
INSTANTIATE_TEST_SUITE_P (Backends, WatchRoot, ::testing::ValuesIn (backends),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace zdm::watch::test
