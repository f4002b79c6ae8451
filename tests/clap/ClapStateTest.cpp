/*
 * Tests CLAP state saving and loading through the test host's chunked streams. Helpers give every
 * parameter a value derived from a seed through a flush, read all values back, and save to a byte
 * vector, throwing if the save fails. The tests round-trip at several chunk sizes and require one
 * values rescan per load; refuse empty, truncated, non-XML and failing streams while keeping
 * values; give up saving when the stream takes nothing; and load every document from
 * allStateDocumentCases under a watchdog and a processor-time limit, checking whether each is
 * accepted and whether it changes the state.
 */
#include "ClapTestHost.h"
#include "tests/common/CallWatchdog.h"
#include "tests/common/ThreadCpuTime.h"
#include "tests/common/StateDocumentCases.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

using namespace quorvel::test;

namespace
{
void setValuesFrom (const ClapInstance& instance, double seed)
{
    ClapInputEvents in;
    const auto infos = instance.getParameterInfos();

    for (size_t i = 0; i < infos.size(); ++i)
    {
        const auto& info = infos[i];
        // Fraction seed × (i + 1) wrapped; with seed 0.43: 0.43, 0.86, 0.29 for the first three
        // parameters.
        auto value = info.min_value + std::fmod (seed * (double) (i + 1), 1.0) * (info.max_value - info.min_value);
        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            value = std::round (value);
        in.addParameterValue (0, info.id, value);
    }

    ClapOutputEvents out;
    instance.params().flush (instance.get(), in.get(), out.get());
}

std::vector<double> getValues (const ClapInstance& instance)
{
    std::vector<double> values;
    // Values come in the order of the parameter infos, so two vectors compare parameter by
    // parameter.
    for (const auto& info : instance.getParameterInfos())
        values.push_back (instance.getValue (info.id));
    return values;
}

std::vector<char> saveState (const ClapInstance& instance, size_t chunkSize)
{
    // The stream takes at most chunkSize bytes per write.
    ClapChunkedOutputStream stream (chunkSize);
    if (! instance.state().save (instance.get(), stream.get()))
        throw std::runtime_error ("save failed");
    return stream.getBytes();
}
} // namespace

TEST (ClapState, RoundTripsThroughStreamsOfAnyChunkSize)
{
    ClapModule module;
    ClapTestHost host;

    // Chunk size 1 moves a single byte per call; 4096 may move the whole state in one.
    for (const size_t chunkSize : { 1, 7, 4096 })
    {
        SCOPED_TRACE (chunkSize);
        ClapInstance source (module, host);
        setValuesFrom (source, 0.43);
        const auto saved = saveState (source, chunkSize);
        ASSERT_FALSE (saved.empty());

        ClapInstance restored (module, host);
        // Cleared after both instances exist, so only rescans caused by the load are counted.
        host.rescans.clear();
        ClapChunkedInputStream in (saved, chunkSize);
        ASSERT_TRUE (restored.state().load (restored.get(), in.get()));

        EXPECT_EQ (getValues (restored), getValues (source));
        // Saving the restored instance has to give back the original bytes.
        EXPECT_EQ (saveState (restored, chunkSize), saved);

        // The values changed behind the host's back: it is told to read them again.
        ASSERT_EQ (host.rescans.size(), 1u);
        EXPECT_NE (host.rescans[0] & CLAP_PARAM_RESCAN_VALUES, 0u);
    }
}

TEST (ClapState, RefusesWhatIsNoStateAndKeepsItsValues)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);
    setValuesFrom (instance, 0.71);
    const auto saved = saveState (instance, 4096);
    const auto before = getValues (instance);

    struct Case
    {
        const char* name;
        std::vector<char> bytes;
        int failAtCall;
    };

    const std::string notXml = "Quorvel state, or is it?";
    const Case cases[] = {
        { "empty", {}, -1 },
        { "half a document", std::vector<char> (saved.begin(), saved.begin() + (long) saved.size() / 2), -1 },
        { "the first ten bytes", std::vector<char> (saved.begin(), saved.begin() + 10), -1 },
        { "text that is no XML", std::vector<char> (notXml.begin(), notXml.end()), -1 },
        { "an error at once", saved, 0 },
        { "an error halfway", saved, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ClapChunkedInputStream stream (c.bytes, 7);
        stream.failAtCall = c.failAtCall;
        EXPECT_FALSE (instance.state().load (instance.get(), stream.get()));
        // Each refused load has to leave every value as it was.
        EXPECT_EQ (getValues (instance), before);
    }
}

TEST (ClapState, SaveGivesUpOnAStreamThatTakesNothing)
{
    ClapModule module;
    ClapTestHost host;
    ClapInstance instance (module, host);

    for (const int64_t answer : { 0, -1 })
    {
        SCOPED_TRACE (answer);
        ClapChunkedOutputStream stream (7);
        // Every write answers 0 (nothing taken) or -1 (an error); either way save has to return
        // false.
        stream.failure = [answer] { return answer; };
        EXPECT_FALSE (instance.state().save (instance.get(), stream.get()));
    }
}

TEST (ClapState, AnswersEveryCorpusAndHostileDocumentInTime)
{
    ClapModule module;
    ClapTestHost host;

    for (const auto& c : allStateDocumentCases())
    {
        SCOPED_TRACE (c.name);
        ClapInstance instance (module, host);
        // A fresh instance's saved state is the baseline that refused documents must leave
        // untouched.
        const auto before = saveState (instance, 4096);
        host.rescans.clear();

        ClapChunkedInputStream stream (std::vector<char> (c.bytes.begin(), c.bytes.end()), 4096);
        // In time: within a second of this thread's processor time (the load runs on it), which a
        // busy machine does not stretch; the watchdog ends a call that hangs.
        const auto start = threadCpuTime();
        bool accepted = false;
        {
            // The watchdog covers only the load call and ends when this block closes.
            const CallWatchdog watchdog (std::chrono::seconds (60), "loading " + c.name + " through the CLAP state extension");
            accepted = instance.state().load (instance.get(), stream.get());
        }
        EXPECT_LT (threadCpuTime() - start, std::chrono::seconds (1));

        EXPECT_EQ (accepted, c.accepted);
        const auto after = saveState (instance, 4096);

        if (! c.accepted)
        {
            EXPECT_EQ (after, before);
            // A refused document must change no byte of the state and ask for no rescan.
            EXPECT_TRUE (host.rescans.empty());
        }
        else
        {
            // An accepted document must change the state exactly when the case says it does.
            EXPECT_EQ (after != before, c.changesNewInstance);
        }

        // A whole saved state comes back byte for byte.
        if (c.name == "saved-state.quorvel")
            EXPECT_EQ (std::string (after.begin(), after.end()), c.bytes);
    }
}
