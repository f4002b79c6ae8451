/*
 * Counts heap allocations made while the audio processor renders, and checks that none happen in
 * steady state, after any parameter change, once a new voice count has settled, or while an editor
 * polls from the message thread. Under the address sanitizer the count comes from its malloc
 * hooks; otherwise this binary replaces the global operator new and delete, and on glibc also
 * malloc, calloc and realloc. countAllocations arms a thread-local flag around a piece of work, so
 * only that thread's allocations are counted. Rig holds a processor, a playing transport and a
 * buffer, and counts allocations for one block at a time.
 */
#include "ProcessorTestSupport.h"
#include "processor/ProcessorIdentifiers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_COUNT_WITH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, which is tested only where that operator
// exists, so other compilers still build this.
#define QUORVEL_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif

#if QUORVEL_COUNT_WITH_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

// Every heap allocation of this binary passes a counter that counts only while the
// current thread has armed it, so the rest of the test binary is unaffected.
namespace
{
// Thread-local, so allocations made on other threads, such as the editor's message thread, are not
// counted while the audio thread is armed.
thread_local bool countingArmed = false;
// Relaxed order is enough: only the total matters, and countAllocations reads it on the same
// thread that added to it.
std::atomic<long> allocationCount { 0 };
// Keeps the checks of the counter itself from being optimised away.
void* volatile escapedPointer = nullptr;

void noteAllocation() noexcept
{
    if (countingArmed)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if QUORVEL_COUNT_WITH_SANITIZER_HOOKS

// The address sanitizer owns operator new and malloc; it reports every allocation to hooks.
namespace
{
// Frees are not counted; only new blocks matter to the tests.
void onMalloc (const volatile void*, size_t) { noteAllocation(); }
void onFree (const volatile void*) {}
// Runs during static initialisation, before any test. A nonzero result counts as installed, and
// the counter test asserts it.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
} // namespace

#else

namespace
{
const bool hooksInstalled = true;

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A zero-byte request asks malloc for one byte instead, so a valid request never gets null and
    // is never mistaken for a failure that throws.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // posix_memalign needs an alignment that is a multiple of sizeof (void*). For example, a
    // request for 4-byte alignment on a 64-bit build is raised to 8.
    const auto a = std::max ((std::size_t) alignment, sizeof (void*));
    void* p = nullptr;
    if (posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
// Every delete calls free, because each new here takes its memory from malloc or posix_memalign.
// The size and alignment arguments are not needed to release it.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#if defined(__GLIBC__)
// JUCE's heap blocks (audio buffers among them) go to malloc directly, not through operator new.
extern "C"
{
    // These are glibc's own allocators. The replacements forward to them so they do not call
    // themselves. On glibc, a new counts twice: once in allocateOrThrow and once in the replaced
    // malloc. The tests only compare counts with zero or at least one.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counted on every call, including growing, shrinking or a null p.
    void* realloc (void* p, size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }
}
#endif

#endif

namespace
{
using namespace quorvel::test;

// Returns the rise in the global count across work. Counting is armed only for the calling thread.
long countAllocations (const std::function<void()>& work)
{
    const auto before = allocationCount.load();
    countingArmed = true;
    work();
    countingArmed = false;
    return allocationCount.load() - before;
}

// A playing transport, so that tempo-synced sources take their running path.
struct PlayingTransport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (137.0);
        info.setPpqPosition (ppq);
        info.setIsPlaying (true);
        return info;
    }

    // Starts at beat 4. Rig::process moves it on by 0.01 each block, so the position keeps
    // advancing.
    double ppq = 4.0;
};

struct Rig
{
    // Channel layout and play head are set before prepareToPlay, so preparation sees both.
    Rig (int numChannels, int preparedBlockSize)
        : blockSize (preparedBlockSize), buffer (numChannels, preparedBlockSize)
    {
        processor.setPlayConfigDetails (numChannels, numChannels, 48000.0, preparedBlockSize);
        processor.setPlayHead (&transport);
        processor.prepareToPlay (48000.0, preparedBlockSize);
    }

    // One block of the given length; returns how many allocations the processor made.
    long process (int numSamples)
    {
        // offset carries the sine's phase across blocks of any length.
        fillSine (buffer, 0.5f, 0.0123f, offset);
        offset += numSamples;
        transport.ppq += 0.01;
        // Wraps the first numSamples of the buffer's channels. It is built before counting starts,
        // so only processBlock is counted. numSamples must not exceed preparedBlockSize.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), 0, numSamples);
        return countAllocations ([&] { processor.processBlock (block, midi); });
    }

    // Four full-size blocks whose allocation counts are discarded.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
            process (blockSize);
    }

    QuorvelAudioProcessor processor;
    PlayingTransport transport;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    int offset = 0;
};

// The new values every parameter gets: each choice index, or both ends of the range;
// afterwards it returns to where it was, so later changes still reach a live signal path.
std::vector<float> valuesToVisit (exl::Parameter& parameter)
{
    std::vector<float> values;
    if (auto* choice = dynamic_cast<exl::ChoiceParameter*> (&parameter))
    {
        const auto n = choice->getChoices().size();
        for (int i = 0; i < n; ++i)
            values.push_back (n > 1 ? (float) i / (float) (n - 1) : 0.0f);
    }
    else
    {
        values = { 1.0f, 0.0f };
    }
    // No value has been set yet, so this is the value the parameter held before the visit.
    values.push_back (parameter.getValue());
    return values;
}

const juce::Identifier* const slotTypeIds[] = { &qvl::identifiers::processorType1, &qvl::identifiers::processorType2,
                                                &qvl::identifiers::processorType3 };

struct Configuration
{
    int numChannels;
    int preparedBlockSize;
    // A normalised value, passed to setValue on the voice-count parameter.
    float voiceCount;
    // When false, parameters are visited only while every slot is on type 0.
    bool everyParameter;
};

class AudioThreadAllocation : public ::testing::TestWithParam<Configuration>
{
};
} // namespace

TEST (AudioThreadAllocationCounter, SeesAnAllocationOnlyWhileArmed)
{
    ASSERT_TRUE (hooksInstalled);
    EXPECT_GE (countAllocations ([] {
                   auto* p = new int (1);
                   // Storing into the volatile pointer keeps the new and delete pair from being
                   // removed.
                   escapedPointer = p;
                   delete p;
               }),
               1);
    EXPECT_GE (countAllocations ([] {
                   // HeapBlock allocates through malloc, so this checks the malloc path as well as
                   // new.
                   juce::HeapBlock<float> block (100);
                   escapedPointer = block.get();
               }),
               1);
    EXPECT_EQ (countAllocations ([] {}), 0);
}

TEST_P (AudioThreadAllocation, NoneInSteadyStateNorAfterAnyValueChange)
{
    const auto& config = GetParam();
    Rig rig (config.numChannels, config.preparedBlockSize);
    auto& processor = rig.processor;

    // The voice-count change may allocate; the count is set and settled before counting starts.
    processor.getParameter (qvl::identifiers::voiceCount)->setValue (config.voiceCount);
    rig.settle();

    // Blocks cycle through these sizes, each clamped to the prepared size. With 128 prepared: 128,
    // 1, 17, 127, 64, 3.
    const int blockSizes[] = { config.preparedBlockSize, 1, 17, config.preparedBlockSize - 1, 64, 3 };
    int nextBlockSize = 0;
    auto takeBlockSize = [&] { return std::min (blockSizes[nextBlockSize++ % (int) std::size (blockSizes)], config.preparedBlockSize); };

    // Failures are collected instead of stopping the test, so one report gives the number of
    // failing blocks and the first of them.
    std::vector<std::string> failures;
    auto check = [&] (long count, const juce::String& what, int numSamples) {
        if (count != 0)
            failures.push_back ((what + " (" + juce::String (numSamples) + " samples): " + juce::String (count)).toStdString());
    };

    for (int i = 0; i < 8; ++i)
    {
        const auto n = takeBlockSize();
        check (rig.process (n), "steady state", n);
    }

    std::vector<juce::Identifier> ids;
    // The voice count is left out because changing it may allocate.
    for (const auto& id : processor.getParameterIds())
        if (id != qvl::identifiers::voiceCount)
            ids.push_back (id);

    // With every slot on one type, each of that type's parameters changes while it is live.
    for (int type = 0; type < qvl::numProcessorTypes; ++type)
    {
        for (const auto* slotTypeId : slotTypeIds)
        {
            // Type 0 maps to 0 and the last type to 1.
            processor.getParameter (*slotTypeId)->setValue ((float) type / (float) (qvl::numProcessorTypes - 1));
            const auto n = takeBlockSize();
            check (rig.process (n), slotTypeId->toString() + " to type " + juce::String (type), n);
        }

        if (! config.everyParameter && type > 0)
            continue;

        for (const auto& id : ids)
        {
            auto* parameter = processor.getParameter (id);
            for (const auto value : valuesToVisit (*parameter))
            {
                parameter->setValue (value);
                const auto n = takeBlockSize();
                check (rig.process (n), id.toString() + " = " + juce::String (value) + " with type " + juce::String (type), n);
            }
        }
    }

    // gtest evaluates the streamed message only when the check fails, so front() is read only
    // while failures is not empty.
    EXPECT_TRUE (failures.empty()) << failures.size() << " blocks allocated, first: " << failures.front();
}

INSTANTIATE_TEST_SUITE_P (Configurations,
                          AudioThreadAllocation,
                          ::testing::Values (Configuration { 2, 256, 1.0f, true },
                                             Configuration { 1, 128, 0.0f, true },
                                             Configuration { 6, 128, 0.4f, false },
                                             Configuration { 11, 64, 0.0f, true }),
                          [] (const ::testing::TestParamInfo<Configuration>& configuration) {
                              // Names each case, for example Channels2Block256. The channel counts
                              // differ, so the names are unique.
                              return "Channels" + std::to_string (configuration.param.numChannels) + "Block"
                                     + std::to_string (configuration.param.preparedBlockSize);
                          });

TEST (AudioThreadAllocationAfterVoiceCountChange, NoneOnceTheNewCountHasSettled)
{
    Rig rig (2, 128);
    const float counts[] = { 1.0f, 0.0f, 0.5f, 1.0f };

    for (const auto count : counts)
    {
        rig.processor.getParameter (qvl::identifiers::voiceCount)->setValue (count);
        // The first block after the change is not counted, because the change may allocate. The
        // next four blocks, of mixed sizes, must allocate nothing in total.
        rig.process (128);

        long total = 0;
        for (const int n : { 128, 1, 77, 128 })
            total += rig.process (n);
        EXPECT_EQ (total, 0) << "voice count " << count;
    }
}


TEST (AudioThreadAllocationWithEditor, NoneWhileAnEditorTicksOnTheMessageThread)
{
    // Gives the editor a message manager to run on.
    juce::ScopedJuceInitialiser_GUI gui;
    Rig rig (2, 256);
    rig.settle();

    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
    ASSERT_NE (editor, nullptr);
    // Creating the editor raises the processor's open-editor count to one.
    ASSERT_EQ (rig.processor.openEditorCount.load(), 1);

    // Blocks on a thread of their own, as a host's audio thread runs them, while the editor's
    // timers poll the published values on this (the message) thread.
    std::atomic<bool> done { false };
    std::atomic<long> allocations { 0 };
    std::thread audio ([&] {
        for (int block = 0; block < 200; ++block)
        {
            // Counting is armed only on this thread, so allocations made by the editor's timers on
            // the message thread are not included.
            allocations += rig.process (256);
            // Elapsed time, not a wait for anything: paces the blocks as a host's audio
            // callback does, so that the editor's 16 ms polls fall between them.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        done = true;
    });

    // Pumps the message loop 5 ms at a time until the audio thread has finished its 200 blocks.
    while (! done)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    audio.join();

    EXPECT_EQ (allocations.load(), 0);
    editor.reset();
    // Destroying the editor brings the count back to zero.
    EXPECT_EQ (rig.processor.openEditorCount.load(), 0);
}
